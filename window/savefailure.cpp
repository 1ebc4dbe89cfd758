/*
 * Builds the text of the error box for a failed save: the error's own what() line, followed by a
 * second line with a Japanese reason when one can be derived from the error's kind or, for
 * creation and write failures, from its system error number.
 */
#include "savefailure.h"

#include "saveerror.h"

#include <cerrno>

namespace {

// Maps an errno value to a Japanese reason. Any other value gives an empty string, which leaves
// the message at its first line alone.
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
    return {};
}

} // namespace

QString saveFailureText(const SaveError &error)
{
    // The what() text is read as UTF-8.
    const QString first = QString::fromUtf8(error.what());
    const QString why = reason(error);
    // The box ends the message with its full stop; the first line gets its own.
    return why.isEmpty() ? first : first + QStringLiteral(".\n") + why;
}
