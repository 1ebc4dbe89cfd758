/*
 * Builds the texts the error box shows. Each public function picks a first line for a failure. A
 * private reason helper turns the failure's kind, or the system's errno value, into a second line.
 * withReason joins the two lines, or keeps the first line alone when the helper finds no reason.
 * Reading faults check the errno values for finding a file first and then fall back to the table
 * shared with saving.
 */
#include "errortexts.h"

#include "floatingpointerror.h"
#include "quoting.h"
#include "saveerror.h"
#include "viewreading.h"

#include <cerrno>

namespace {

// Covers the errno values that saving and reading share. Any other value, zero included, gives an
// empty reason, so the box shows the first line alone.
QString systemReason(int systemError)
{
    switch (systemError) {
    case ENOSPC:
        return QStringLiteral("ディスクの空き容量が足りません");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の上限を超えます");
    case EIO:
        return QStringLiteral("入出力エラーが起きました");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが許可されていません");
    case ENOMEM:
        return QStringLiteral("メモリが足りません");
    default:
        return {};
    }
}

// The program's own refusals carry fixed reasons. Only CannotCreate and WriteFailed depend on the
// system error stored with them.
QString reason(const SaveError &error)
{
    switch (error.kind()) {
    case SaveError::Kind::Terminal:
        return QStringLiteral("端末には書き込みません");
    case SaveError::Kind::KernelFiles:
        return QStringLiteral("システムのファイル (/proc, /sys) には書き込めません");
    case SaveError::Kind::SharedFolderLink:
        return QStringLiteral("共有フォルダにある他のユーザーのリンクはたどりません");
    case SaveError::Kind::SharedFolderFile:
        return QStringLiteral("共有フォルダにある他のユーザーのファイルには書き込みません");
    case SaveError::Kind::CannotCreate:
    case SaveError::Kind::WriteFailed:
        return systemReason(error.systemError());
    }
    // Reached only if kind() holds a value that no case names.
    return {};
}

// Why a file could not be opened or read, where the system said.
QString readingSystemReason(int systemError)
{
    switch (systemError) {
    case ENOENT:
        return QStringLiteral("ファイルが見つかりません");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダでないものがあります");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名が長すぎます");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎます");
    default:
        return systemReason(systemError);
    }
}

QString reason(const ViewReading &reading)
{
    // A key comes from the file: quoted, it cannot break the box's lines.
    const QString key = quoted(QString::fromLatin1(reading.key));
    // TooLong, ControlByte and MalformedLine share one reason. The key and value faults put the
    // quoted key in place of %1.
    switch (reading.fault) {
    case ViewFault::None:
        return {};
    case ViewFault::CannotOpen:
    case ViewFault::CannotRead:
        return readingSystemReason(reading.systemError);
    case ViewFault::NotAFile:
        return QStringLiteral("通常のファイルではありません (フォルダ、FIFO など)");
    case ViewFault::NotPng:
        return QStringLiteral("PNG ファイルではありません");
    case ViewFault::NoView:
        return QStringLiteral("このファイルには表示範囲が書かれていません");
    case ViewFault::Damaged:
        return QStringLiteral("ファイルが壊れています");
    case ViewFault::TooLong:
    case ViewFault::ControlByte:
    case ViewFault::MalformedLine:
        return QStringLiteral("表示範囲の書き方が壊れています");
    case ViewFault::UnknownKey:
        return QStringLiteral("表示範囲に知らない項目 %1 があります").arg(key);
    case ViewFault::DuplicateKey:
        return QStringLiteral("表示範囲に項目 %1 が2回あります").arg(key);
    case ViewFault::MissingKey:
        return QStringLiteral("表示範囲に項目 %1 がありません").arg(key);
    case ViewFault::NotOurProgram:
        return QStringLiteral("このプログラムが書いた表示範囲ではありません");
    case ViewFault::BadValue:
        return QStringLiteral("%1 の値が正しくありません").arg(key);
    case ViewFault::OutOfRange:
        return QStringLiteral("%1 の値が範囲外です").arg(key);
    case ViewFault::NeedsDetailed:
        return QStringLiteral("%1 の値は詳細描画でしか使えません").arg(key);
    case ViewFault::TooManySamples:
        return QStringLiteral("画像のサンプル数が多すぎます");
    }
    return {};
}

// The box ends the message with its full stop; a first line followed by a
// reason gets its own.
QString withReason(const QString &first, const QString &why)
{
    // For example, "A" and "B" give "A.\nB", which the box shows as "A.\nB.". An empty reason
    // leaves "A", shown as "A.".
    return why.isEmpty() ? first : first + QStringLiteral(".\n") + why;
}

} // namespace

QString saveFailureLine(const SaveError &error)
{
    // A failed write names no file. Every other kind names the path that error.path() returns.
    return error.kind() == SaveError::Kind::WriteFailed
               ? QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ")
               : QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(error.path());
}

QString saveFailureText(const SaveError &error)
{
    return withReason(saveFailureLine(error), reason(error));
}

QString viewReadingText(const QByteArray &path, const ViewReading &reading)
{
    // Latin-1 turns each byte of the path into one character, so no byte is lost in decoding.
    return withReason(QStringLiteral("ファイル %1 から表示範囲を読み込めません")
                          .arg(quoted(QString::fromLatin1(path))),
                      reason(reading));
}

QString floatingPointText(const FloatingPointError &error)
{
    switch (error.kind()) {
    case FloatingPointError::Kind::Overflow:
        return QStringLiteral("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ");
    case FloatingPointError::Kind::InvalidOperation:
        return QStringLiteral("無効な浮動小数点操作");
    }
    // Reached only for a kind that no case names.
    return {};
}

QString outOfMemoryText()
{
    // The same words as the ENOMEM reason, so an allocation failure reads alike wherever it is
    // reported.
    return QStringLiteral("メモリが足りません");
}
