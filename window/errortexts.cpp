#include "errortexts.h"

#include "floatingpointerror.h"
#include "saveerror.h"

#include <cerrno>

namespace {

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

QString saveFailureLine(const SaveError &error)
{
    return error.kind() == SaveError::Kind::WriteFailed
               ? QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ")
               : QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(error.path());
}

QString saveFailureText(const SaveError &error)
{
    const QString first = saveFailureLine(error);
    const QString why = reason(error);
    // The box ends the message with its full stop; the first line gets its own.
    return why.isEmpty() ? first : first + QStringLiteral(".\n") + why;
}

QString floatingPointText(const FloatingPointError &error)
{
    switch (error.kind()) {
    case FloatingPointError::Kind::Overflow:
        return QStringLiteral("浮動小数点ｴﾗｰ: ｵｰﾊﾞｰﾌﾛｰ");
    case FloatingPointError::Kind::InvalidOperation:
        return QStringLiteral("無効な浮動小数点操作");
    }
    return {};
}

QString outOfMemoryText()
{
    return QStringLiteral("メモリが足りません");
}
