/*
 * Picks the language of the command line's messages from the environment and turns text pairs and
 * errno values into words in that language. messageLanguage() reads the environment again on every
 * call, so translated() and systemErrorText() each look it up rather than share a stored choice.
 * Japanese words for system errors come from the table below; English words come from the C
 * locale.
 */
#include "language.h"

#include <cerrno>
#include <cstring>

#include <locale.h>

namespace {

// The errors a render, a save or opening a display can meet.
struct JapaneseError {
    int error;
    const char *words;
};
// systemErrorText() searches this table from the top and uses the first match; a value not in the
// table is shown by its number and symbolic name instead.
constexpr JapaneseError kJapaneseErrors[] = {
    {EPERM, "許可されていない操作です"},
    {ENOENT, "そのようなファイルやディレクトリはありません"},
    {EINTR, "割り込みシステムコールです"},
    {EIO, "入力/出力エラーです"},
    {ENXIO, "そのようなデバイスやアドレスはありません"},
    {EBADF, "不正なファイル記述子です"},
    {EAGAIN, "リソースが一時的に利用できません"},
    {ENOMEM, "メモリを確保できません"},
    {EACCES, "許可がありません"},
    {EBUSY, "デバイスもしくはリソースがビジー状態です"},
    {EEXIST, "ファイルが存在します"},
    {EXDEV, "無効なクロスデバイスリンクです"},
    {ENODEV, "そのようなデバイスはありません"},
    {ENOTDIR, "ディレクトリではありません"},
    {EISDIR, "ディレクトリです"},
    {EINVAL, "無効な引数です"},
    {ENFILE, "システム全体で開いているファイルが多すぎます"},
    {EMFILE, "開いているファイルが多すぎます"},
    {ENOTTY, "デバイスに対する不適切なioctlです"},
    {ETXTBSY, "テキストファイルが使用中です"},
    {EFBIG, "ファイルが大きすぎます"},
    {ENOSPC, "デバイスに空き領域がありません"},
    {ESPIPE, "不正なシークです"},
    {EROFS, "読み込み専用ファイルシステムです"},
    {EMLINK, "リンクが多すぎます"},
    {EPIPE, "パイプが切断されました"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ENOSYS, "機能は実装されていません"},
    {ELOOP, "シンボリックリンクの階層が多すぎます"},
    {EOPNOTSUPP, "操作はサポートされていません"},
    {ECONNREFUSED, "接続を拒否されました"},
    {ECONNRESET, "接続が相手からリセットされました"},
    {ETIMEDOUT, "接続がタイムアウトしました"},
    {EDQUOT, "ディスク使用量制限を超過しました"},
    {ESTALE, "古いファイルハンドルです"},
};

} // namespace

Language messageLanguage()
{
    // LC_ALL comes before LC_MESSAGES, which comes before LANG, and the first non-empty one
    // decides alone: LC_ALL=C with LANG=ja_JP.UTF-8 gives English.
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (value.isEmpty())
            continue;
        // "ja_JP.UTF-8" matches "ja_", and "ja.UTF-8" and "ja@..." match too; "jaa" or "japanese"
        // match none of these and give English.
        const bool japanese = value == "ja" || value.startsWith("ja_") || value.startsWith("ja.")
                              || value.startsWith("ja@");
        return japanese ? Language::Japanese : Language::English;
    }
    return Language::English;
}

QString translated(const MessageText &message)
{
    switch (messageLanguage()) {
    case Language::English:
        break;
    case Language::Japanese:
        return QString::fromUtf8(message.japanese);
    }
    return QString::fromUtf8(message.english);
}

QString systemErrorText(int systemError)
{
    switch (messageLanguage()) {
    case Language::English:
        break;
    case Language::Japanese:
        for (const JapaneseError &entry : kJapaneseErrors) {
            if (entry.error == systemError)
                return QString::fromUtf8(entry.words);
        }
        // strerrorname_np returns null for a value it does not know, and the line then shows "?".
        const char *name = strerrorname_np(systemError);
        return QString::fromUtf8("システムエラー %1 (%2)")
            .arg(systemError)
            .arg(QString::fromLatin1(name ? name : "?"));
    }
    // The C locale object is made once and kept. If newlocale fails, std::strerror uses the
    // process's locale, whose words may not be English.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return QString::fromLatin1(c ? strerror_l(systemError, c) : std::strerror(systemError));
}

QString messageLine(const QString &message)
{
    return QStringLiteral("dedarezava: ") + message;
}
