/*
 * Builds SaveError values, one factory for each kind. Each keeps the path as shown to the user and
 * the errno behind the failure.
 */
#include "saveerror.h"

#include <cerrno>

namespace {

// For logs and debuggers only.
const char *summary(SaveError::Kind kind)
{
    // This becomes what(); every kind other than WriteFailed reads as a failure to create.
    return kind == SaveError::Kind::WriteFailed ? "cannot write the picture's file"
                                                : "cannot create the picture's file";
}

} // namespace

SaveError::SaveError(Kind kind, const QString &path, int systemError)
    : std::runtime_error(summary(kind)), kind_(kind), path_(path), systemError_(systemError)
{
}

SaveError SaveError::cannotCreate(const QString &path, int systemError)
{
    return SaveError(Kind::CannotCreate, path, systemError);
}

SaveError SaveError::writeFailed(int systemError)
{
    // A failed write names no file, so path() comes back empty.
    return SaveError(Kind::WriteFailed, QString(), systemError);
}

SaveError SaveError::terminal(const QString &path)
{
    // Terminal and kernel-file refusals come from checks rather than a failed system call, so
    // their errno is 0.
    return SaveError(Kind::Terminal, path, 0);
}

SaveError SaveError::kernelFiles(const QString &path)
{
    return SaveError(Kind::KernelFiles, path, 0);
}

// EACCES, as the kernel's own protected_* checks refuse.
SaveError SaveError::sharedFolderLink(const QString &path)
{
    return SaveError(Kind::SharedFolderLink, path, EACCES);
}

SaveError SaveError::sharedFolderFile(const QString &path)
{
    return SaveError(Kind::SharedFolderFile, path, EACCES);
}
