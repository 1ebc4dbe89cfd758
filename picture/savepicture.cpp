#include "savepicture.h"

#include "encodedpicture.h"
#include "saveerror.h"
#include "savesignals.h"
#include "writefully.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <random>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool namedTemporaryFiles = false;

// Closes the descriptor it holds when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now and reports the error a late write may only show here.
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// Returns 0 or the errno of the failed write. Every descriptor written here
// was just opened, so it stands at the start.
int writeAll(int fd, const EncodedPicture &bytes)
{
    return writeFully(fd, bytes.pieces());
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

// The file a symbolic link leads to, followed as far as it goes, so that
// the link stays a link and its file is the one saved (or created, for a
// dangling link). A link in a shared sticky folder that belongs neither to
// the user nor to the folder's owner is refused, as the kernel refuses to
// follow it there.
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

// A file written beside the target that takes its name at the end. Where
// the file system allows, it has no name at all while it is written
// (O_TMPFILE), so that nothing is left if the process dies; otherwise it is
// a hidden name that the signal handlers remove.
class TemporaryFile
{
public:
    // Returns 0 or the errno of the failure to create it.
    int create(int folder)
    {
        folder_ = folder;
        if (!namedTemporaryFiles) {
            fd_.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (fd_.valid())
                return 0;
        }
        // No O_TMPFILE here (FUSE, NFS, older kernels) or not wanted.
        for (int attempt = 0; attempt < 100; ++attempt) {
            SaveSignals::Hold hold;
            pickName();
            fd_.reset(::openat(folder, name_, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
            if (fd_.valid()) {
                named_ = true;
                SaveSignals::track(folder, name_);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    int fd() const { return fd_.get(); }

    // Gives the written file the target's name, replacing what is there.
    // Returns 0 or the errno of the failure (the temporary file is gone).
    int commit(const QByteArray &target)
    {
        if (!named_) {
            if (const int error = link())
                return discard(error);
        }
        if (const int error = fd_.close())
            return discard(error);
        if (::renameat(folder_, name_, folder_, target.constData()) != 0)
            return discard(errno);
        SaveSignals::forget();
        named_ = false;
        return 0;
    }

    // Removes the temporary file; returns the error it is given.
    int discard(int error)
    {
        fd_.reset();
        if (named_) {
            ::unlinkat(folder_, name_, 0);
            SaveSignals::forget();
            named_ = false;
        }
        return error;
    }

    ~TemporaryFile() { discard(0); }

private:
    void pickName()
    {
        static std::random_device seed;
        static std::mt19937_64 random(seed());
        std::snprintf(name_, sizeof name_, ".dedarezava-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    }

    // An O_TMPFILE file gets a name through /proc, which needs no privilege.
    // Returns 0 or the errno of the failure.
    int link()
    {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            SaveSignals::Hold hold;
            pickName();
            if (::linkat(AT_FDCWD, self, folder_, name_, AT_SYMLINK_FOLLOW) == 0) {
                named_ = true;
                SaveSignals::track(folder_, name_);
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    Fd fd_;
    int folder_ = -1;
    char name_[32] = {};
    bool named_ = false;
};

// A device or FIFO: written as it is, never replaced or truncated.
void writeThrough(Fd &file, const EncodedPicture &bytes)
{
    if (const int error = writeAll(file.get(), bytes))
        throw SaveError::writeFailed(error);
    if (const int error = file.close())
        throw SaveError::writeFailed(error);
}

// The existing file keeps its inode, links, owner and mode. Everything that
// can be checked is checked before its first byte is overwritten, so such a
// failure leaves it as it was; only an I/O error during the write itself
// may leave a mix of old and new bytes.
void writeInPlace(Fd &file, const EncodedPicture &bytes)
{
    const off_t size = off_t(bytes.size());
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(size) > limit.rlim_cur)
        throw SaveError::writeFailed(EFBIG);
    // KEEP_SIZE reserves the blocks without changing the file's length, so a
    // refusal leaves the file as it was. Some file systems (NFS before 4.2,
    // many FUSE ones) cannot reserve; there a full disk is only found by
    // the write, as it always was.
    if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP
        && errno != ENOSYS)
        throw SaveError::writeFailed(errno);
    if (const int error = writeAll(file.get(), bytes))
        throw SaveError::writeFailed(error);
    if (::ftruncate(file.get(), size) != 0)
        throw SaveError::writeFailed(errno);
    if (const int error = file.close())
        throw SaveError::writeFailed(error);
}

// Replaces an existing file through a temporary one where the new file can
// be what the old one was: one link, same owner, group and permission bits.
// Returns false, with nothing changed, where it cannot (the caller then
// writes in place): a second link, an owner or group the user may not give,
// a folder that refuses the temporary file or the rename (read-only, or
// another user's file in a sticky folder), no room for a second copy.
bool replace(int folder, const QByteArray &name, const struct stat &old, const EncodedPicture &bytes)
{
    if (old.st_nlink > 1)
        return false;
    TemporaryFile temporary;
    if (temporary.create(folder) != 0)
        return false;
    struct stat fresh {};
    if (::fstat(temporary.fd(), &fresh) != 0)
        return false;
    if ((fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid)
        && ::fchown(temporary.fd(), old.st_uid, old.st_gid) != 0)
        return false;
    // After fchown, which clears the set-user-ID and set-group-ID bits.
    if (::fchmod(temporary.fd(), old.st_mode & 07777) != 0)
        return false;
    if (const int error = writeAll(temporary.fd(), bytes)) {
        // In place, the old file's own blocks may be enough.
        if (error == ENOSPC || error == EDQUOT)
            return false;
        throw SaveError::writeFailed(temporary.discard(error));
    }
    return temporary.commit(name) == 0;
}

void createNew(int folder, const QByteArray &name, const EncodedPicture &bytes, const QString &shown)
{
    TemporaryFile temporary;
    if (const int error = temporary.create(folder))
        throw SaveError::cannotCreate(shown, error);
    if (const int error = writeAll(temporary.fd(), bytes))
        throw SaveError::writeFailed(temporary.discard(error));
    if (const int error = temporary.commit(name))
        throw SaveError::cannotCreate(shown, error);
}

} // namespace

void useNamedTemporaryFiles(bool named)
{
    namedTemporaryFiles = named;
}

void savePicture(const QImage &picture, const QString &path)
{
    savePicture(picture, QFile::encodeName(path));
}

void savePicture(const QImage &picture, const QByteArray &nativePath, PictureFormat format)
{
    const QString shown = QFile::decodeName(nativePath);

    // The whole file is known before anything on disk is touched: what is
    // to be written and how long it is.
    const std::optional<EncodedPicture> encoded = EncodedPicture::encode(picture, format);
    // Encoding into memory only fails when memory runs out.
    if (!encoded)
        throw SaveError::writeFailed(ENOMEM);
    const EncodedPicture &bytes = *encoded;

    const SaveSignals duringSave;

    // Opened as the kernel follows the name, links included (/dev/stdout,
    // whose link names no file when it is a pipe), without O_CREAT (which a
    // hardened kernel refuses on another user's file in a sticky folder) and
    // without O_TRUNC; O_NONBLOCK so that a FIFO with no reader is refused
    // (ENXIO) instead of hanging, as is a socket.
    Fd existing(::open(nativePath.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!existing.valid() && errno != ENOENT)
        throw SaveError::cannotCreate(shown, errno);
    struct stat old {};
    if (existing.valid()) {
        if (::fstat(existing.get(), &old) != 0)
            throw SaveError::cannotCreate(shown, errno);
        // Not blocking was for the open alone; a write may wait for a
        // FIFO's reader.
        ::fcntl(existing.get(), F_SETFL, ::fcntl(existing.get(), F_GETFL) & ~O_NONBLOCK);
        if (!S_ISREG(old.st_mode)) {
            writeThrough(existing, bytes);
            return;
        }
    }

    // A file that may be replaced or created: by the name it really has.
    const QByteArray target = resolveLinks(nativePath, shown);
    const QByteArray name = nameOf(target);
    Fd folder(::open(folderOf(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!existing.valid()) {
        if (!folder.valid())
            throw SaveError::cannotCreate(shown, errno);
        createNew(folder.get(), name, bytes, shown);
        return;
    }
    // The name leads to the opened file (not so for a deleted file reached
    // through /proc), else only the opened file can be written.
    struct stat named {};
    const bool sameFile = ::stat(target.constData(), &named) == 0 && named.st_dev == old.st_dev
                          && named.st_ino == old.st_ino;
    if (sameFile && folder.valid() && replace(folder.get(), name, old, bytes))
        return;
    writeInPlace(existing, bytes);
}
