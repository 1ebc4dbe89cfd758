#include "savefolder.h"

#include "saveerror.h"

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

Folder::Folder(const QByteArray &path)
{
    fd.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    readable = fd.valid();
    if (!readable && errno == EACCES)
        fd.reset(::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        error = errno;
}

bool Folder::appendOnly() const
{
    int flags = 0;
    return readable && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0
           && (flags & FS_APPEND_FL);
}

int Folder::flush(int file) const
{
    if (!readable)
        return ::syncfs(file) == 0 ? 0 : errno;
    // Some file systems cannot flush a folder by itself; their entries go
    // with the file's own flush.
    if (::fsync(fd.get()) != 0 && errno != EINVAL && errno != EOPNOTSUPP)
        return errno;
    return 0;
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray resolveLinks(const QByteArray &path, const QString &shown)
{
    QByteArray resolved = path;
    for (int hops = 0;; ++hops) {
        struct stat link {};
        if (::lstat(resolved.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
            return resolved;  // opening it will tell what is wrong
        if (hops == 40)
            throw SaveError::cannotCreate(shown, ELOOP);
        const QByteArray folder = folderOf(resolved);
        struct stat shared {};
        if (::stat(folder.constData(), &shared) == 0 && (shared.st_mode & S_ISVTX)
            && (shared.st_mode & S_IWOTH) && link.st_uid != ::geteuid()
            && link.st_uid != shared.st_uid)
            throw SaveError::cannotCreate(shown, EACCES);
        char target[PATH_MAX];
        const ssize_t n = ::readlink(resolved.constData(), target, sizeof target);
        if (n < 0)
            throw SaveError::cannotCreate(shown, errno);
        const QByteArray next(target, n);
        resolved = next.startsWith('/') ? next : folder + '/' + next;
    }
}
