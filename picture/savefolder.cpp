#include "savefolder.h"

#include "saveerror.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/stat.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

bool Folder::shared() const
{
    return (st.st_mode & S_ISVTX) && (st.st_mode & (S_IWOTH | S_IWGRP));
}

bool Folder::appendOnly() const
{
    // statx reads the flag on a folder the user may not read, where the
    // flags' ioctl would need it opened.
    struct statx attributes {};
    return ::statx(fd.get(), "", AT_EMPTY_PATH, 0, &attributes) == 0
           && (attributes.stx_attributes_mask & STATX_ATTR_APPEND)
           && (attributes.stx_attributes & STATX_ATTR_APPEND);
}

Fd Folder::openForReading() const
{
    return Fd(::openat(fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int Folder::flush(int file) const
{
    const Fd readable = openForReading();
    if (!readable.valid())
        return ::syncfs(file) == 0 ? 0 : errno;
    // Some file systems cannot flush a folder by itself; their entries go
    // with the file's own flush.
    if (::fsync(readable.get()) != 0 && errno != EINVAL && errno != EOPNOTSUPP)
        return errno;
    return 0;
}

namespace {

void split(const QByteArray &path, std::deque<QByteArray> &into)
{
    const QList<QByteArray> parts = path.split('/');
    for (auto part = parts.crbegin(); part != parts.crend(); ++part)
        if (!part->isEmpty() && *part != ".")
            into.push_front(*part);
}

// /proc, /sys and their kind: files that are the kernel's controls, which
// a picture can only garble.
bool isKernelInterface(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
        return true;
    default:
        return false;
    }
}

Fd openPlace(int at, const char *name)
{
    return Fd(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// The text of the link held by linkFd, which lies in folder. Refused in a
// shared folder unless the user or the folder's owner made it.
QByteArray linkText(const Folder &folder, int linkFd, const struct stat &link,
                    const QString &shown)
{
    if (folder.shared() && link.st_uid != ::geteuid() && link.st_uid != folder.st.st_uid)
        throw SaveError::sharedFolderLink(shown);
    char text[PATH_MAX];
    const ssize_t n = ::readlinkat(linkFd, "", text, sizeof text);
    if (n < 0)
        throw SaveError::cannotCreate(shown, errno);
    if (n == 0)
        throw SaveError::cannotCreate(shown, ENOENT);
    return QByteArray(text, n);
}

} // namespace

Located locate(const QByteArray &path, const QString &shown)
{
    std::deque<QByteArray> pending;
    split(path, pending);
    Located found;
    found.folder.fd = openPlace(AT_FDCWD, path.startsWith('/') ? "/" : ".");
    // A name ending in a slash must be a folder, which a picture cannot be.
    const bool folderWanted = path.endsWith('/') || path.endsWith("/.") || path == ".";
    int links = 0;
    for (;;) {
        Folder &folder = found.folder;
        if (!folder.fd.valid() || ::fstat(folder.fd.get(), &folder.st) != 0)
            throw SaveError::cannotCreate(shown, errno);
        if (pending.empty())
            throw SaveError::cannotCreate(shown, EISDIR);
        const QByteArray part = pending.front();
        pending.pop_front();
        const bool last = pending.empty();
        if (part == "..") {
            if (last)
                throw SaveError::cannotCreate(shown, EISDIR);
            folder.fd = openPlace(folder.fd.get(), "..");
            continue;
        }

        if (last && isKernelInterface(folder.fd.get()))
            throw SaveError::kernelFiles(shown);
        if (last && !folderWanted) {
            // The file itself, opened as it is found; a link there fails
            // with ELOOP and is looked at below.
            found.file.reset(::openat(folder.fd.get(), part.constData(),
                                      O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            if (found.file.valid()) {
                if (::fstat(found.file.get(), &found.st) != 0)
                    throw SaveError::cannotCreate(shown, errno);
                found.name = part;
                return found;
            }
            if (errno == ENOENT) {
                found.name = part;
                return found;
            }
            if (errno != ELOOP)
                throw SaveError::cannotCreate(shown, errno);
        }

        Fd next(::openat(folder.fd.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st {};
        if (!next.valid() || ::fstat(next.get(), &st) != 0)
            throw SaveError::cannotCreate(shown, errno);
        if (S_ISLNK(st.st_mode)) {
            if (++links > 40)
                throw SaveError::cannotCreate(shown, ELOOP);
            const QByteArray text = linkText(folder, next.get(), st, shown);
            split(text, pending);
            if (pending.empty())
                throw SaveError::cannotCreate(shown, EISDIR);
            if (text.startsWith('/'))
                folder.fd = openPlace(AT_FDCWD, "/");
            continue;
        }
        if (last) {
            // The name was swapped between the two looks; look again.
            if (!folderWanted) {
                if (++links > 40)
                    throw SaveError::cannotCreate(shown, ELOOP);
                pending.push_front(part);
                continue;
            }
            throw SaveError::cannotCreate(shown, S_ISDIR(st.st_mode) ? EISDIR : ENOTDIR);
        }
        if (!S_ISDIR(st.st_mode))
            throw SaveError::cannotCreate(shown, ENOTDIR);
        folder.fd = std::move(next);
    }
}

int inheritedDescriptor(const QByteArray &path)
{
    int fd = -1;
    if (path == "/dev/stdin")
        fd = STDIN_FILENO;
    else if (path == "/dev/stdout")
        fd = STDOUT_FILENO;
    else if (path == "/dev/stderr")
        fd = STDERR_FILENO;
    for (const QByteArray &prefix :
         {QByteArray("/dev/fd/"), QByteArray("/proc/self/fd/"), QByteArray("/proc/thread-self/fd/"),
          "/proc/" + QByteArray::number(::getpid()) + "/fd/"}) {
        if (!path.startsWith(prefix))
            continue;
        const QByteArray number = path.mid(prefix.size());
        bool ok = !number.isEmpty() && number.size() < 10 && number[0] != '+'
                  && number[0] != '-';
        const int n = ok ? number.toInt(&ok) : -1;
        if (ok)
            fd = n;
    }
    // Only a descriptor that is open; another name falls to the usual path.
    return fd >= 0 && ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
}
