#include "saveerror.h"

#include <QString>

#include <cerrno>

SaveError::SaveError(Kind kind, const QString &message, int systemError)
    : std::runtime_error(message.toStdString()), kind_(kind), systemError_(systemError)
{
}

namespace {

QString cannotCreateText(const QString &path)
{
    return QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(path);
}

} // namespace

SaveError SaveError::cannotCreate(const QString &path, int systemError)
{
    return SaveError(Kind::CannotCreate, cannotCreateText(path), systemError);
}

SaveError SaveError::writeFailed(int systemError)
{
    return SaveError(Kind::WriteFailed, QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"), systemError);
}

SaveError SaveError::terminal(const QString &path)
{
    return SaveError(Kind::Terminal, cannotCreateText(path), 0);
}

SaveError SaveError::kernelFiles(const QString &path)
{
    return SaveError(Kind::KernelFiles, cannotCreateText(path), 0);
}

SaveError SaveError::sharedFolderLink(const QString &path)
{
    return SaveError(Kind::SharedFolderLink, cannotCreateText(path), EACCES);
}

SaveError SaveError::sharedFolderFile(const QString &path)
{
    return SaveError(Kind::SharedFolderFile, cannotCreateText(path), EACCES);
}
