#include "saveerror.h"

#include <QString>

SaveError::SaveError(const QString &message, int systemError)
    : std::runtime_error(message.toStdString()), systemError_(systemError)
{
}

SaveError SaveError::cannotCreate(const QString &path, int systemError)
{
    return SaveError(QStringLiteral("ﾌｧｲﾙ %1 を作成できません").arg(path), systemError);
}

SaveError SaveError::writeFailed(int systemError)
{
    return SaveError(QStringLiteral("ｽﾄﾘｰﾑへの書き込みｴﾗｰ"), systemError);
}

SaveError SaveError::terminal(const QString &path)
{
    SaveError error = cannotCreate(path);
    error.terminal_ = true;
    return error;
}
