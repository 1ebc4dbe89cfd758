#include "savepicture.h"

#include "encodedpicture.h"
#include "fileattributes.h"
#include "savefolder.h"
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
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

bool namedTemporaryFiles = false;

// Returns 0 or the errno of the failed write. Every descriptor written here
// was just opened, so it stands at the start.
int writeAll(int fd, const EncodedPicture &bytes)
{
    return writeFully(fd, bytes.pieces());
}

// The file's data and its metadata on the disk, so that a power cut after
// this cannot leave it empty.
int flush(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

bool isNoSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// A file written beside the target that takes its name at the end. Where
// the file system allows, it has no name at all while it is written
// (O_TMPFILE), so that nothing is left if the process dies; otherwise it is
// a hidden name that the signal handlers remove.
class TemporaryFile
{
public:
    // Returns 0 or the errno of the failure to create it. Without a name
    // only (anonymous): fails where the file system cannot do that.
    int create(int folder, bool anonymous = false)
    {
        folder_ = folder;
        if (!namedTemporaryFiles) {
            fd_.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (fd_.valid())
                return 0;
            if (anonymous)
                return errno;
        } else if (anonymous) {
            return EOPNOTSUPP;
        }
        // No O_TMPFILE here (FUSE, NFS, older kernels) or not wanted.
        return takeHiddenName([this](const char *name) {
            fd_.reset(::openat(folder_, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
            return fd_.valid() ? 0 : errno;
        });
    }

    int fd() const { return fd_.get(); }

    // Gives the written file the target's name, replacing what is there.
    // Its bytes reach the disk before it has the name, and the name after,
    // so a power cut leaves the old file or the new one, never an empty one.
    // Throws the write error when flushing fails (the old file stays);
    // returns 0, or the errno of a failure to name it (the temporary file is
    // then gone and the old file as it was).
    int commit(const Folder &folder, const QByteArray &target)
    {
        if (const int error = flush(fd_.get()))
            throw SaveError::writeFailed(discard(error));
        if (!named_) {
            if (const int error = link())
                return discard(error);
        }
        if (::renameat(folder_, name_, folder_, target.constData()) != 0)
            return discard(errno);
        SaveSignals::forget();
        named_ = false;
        finish(folder);
        return 0;
    }

    // Gives the written file the target's name where there is none yet,
    // without a temporary name (for a folder that keeps every name made in
    // it). Throws as commit does; returns 0 or the errno of a failure to
    // name it.
    int commitWithoutRename(const Folder &folder, const QByteArray &target)
    {
        if (const int error = flush(fd_.get()))
            throw SaveError::writeFailed(discard(error));
        if (::linkat(AT_FDCWD, procPath().constData(), folder_, target.constData(),
                     AT_SYMLINK_FOLLOW) != 0)
            return discard(errno);
        finish(folder);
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
    QByteArray procPath() const
    {
        return "/proc/self/fd/" + QByteArray::number(fd_.get());
    }

    // Returns 0 or the errno of the failure.
    int link()
    {
        const QByteArray self = procPath();
        return takeHiddenName([&self, this](const char *name) {
            return ::linkat(AT_FDCWD, self.constData(), folder_, name, AT_SYMLINK_FOLLOW) == 0
                       ? 0
                       : errno;
        });
    }

    // Gives the file a hidden name of its own in the folder: make(name)
    // tries one and returns 0 or the errno, and a name that is taken means
    // another try. The signal handlers know the name from the moment it
    // exists. Returns 0 or the errno of the failure.
    template<typename Make>
    int takeHiddenName(Make make)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            SaveSignals::Hold hold;
            pickName();
            const int error = make(name_);
            if (error == 0) {
                named_ = true;
                SaveSignals::track(folder_, name_);
                return 0;
            }
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

    // The name is in place: the folder's entry to the disk, then the
    // descriptor closed. The file is the new one whatever fails here.
    void finish(const Folder &folder)
    {
        if (const int error = folder.flush(fd_.get()))
            throw SaveError::writeFailed(error);
        if (const int error = fd_.close())
            throw SaveError::writeFailed(error);
    }

    Fd fd_;
    int folder_ = -1;
    char name_[32] = {};
    bool named_ = false;
};

// A device or FIFO: written as it is, never replaced or truncated. A
// device that keeps data (a disk) has it on the medium before success.
void writeThrough(Fd &file, const EncodedPicture &bytes)
{
    if (const int error = writeAll(file.get(), bytes))
        throw SaveError::writeFailed(error);
    // EINVAL: a FIFO, socket or character device has nothing to flush.
    if (::fsync(file.get()) != 0 && errno != EINVAL)
        throw SaveError::writeFailed(errno);
    if (const int error = file.close())
        throw SaveError::writeFailed(error);
}

// Whether the file system can be shown to have room for size bytes more,
// where the blocks cannot be reserved. The old file's blocks are not
// counted as room: a file system that copies on write (and one behind FUSE
// or NFS may) needs new blocks for every one overwritten.
bool roomFor(int fd, off_t size)
{
    struct statvfs space {};
    if (::fstatvfs(fd, &space) != 0)
        return false;
    const unsigned long long block = space.f_frsize != 0 ? space.f_frsize : space.f_bsize;
    if (block == 0)
        return false;
    const unsigned long long needed = (static_cast<unsigned long long>(size) + block - 1) / block;
    return needed <= space.f_bavail;
}

// The existing file keeps its inode, links, owner, mode and attributes.
// Everything that can be checked is checked before its first byte is
// overwritten, so such a failure leaves it as it was; only an I/O error
// during the write itself may leave a mix of old and new bytes.
void writeInPlace(Fd &file, const EncodedPicture &bytes)
{
    const off_t size = off_t(bytes.size());
    rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
        && rlim_t(size) > limit.rlim_cur)
        throw SaveError::writeFailed(EFBIG);
    // KEEP_SIZE reserves the blocks without changing the file's length, so a
    // refusal leaves the file as it was. Some file systems (NFS before 4.2,
    // many FUSE ones) cannot reserve; there the free space must show that
    // the whole picture fits.
    if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0) {
        if (errno != EOPNOTSUPP && errno != ENOSYS)
            throw SaveError::writeFailed(errno);
        if (!roomFor(file.get(), size))
            throw SaveError::writeFailed(ENOSPC);
    }
    if (const int error = writeAll(file.get(), bytes))
        throw SaveError::writeFailed(error);
    if (::ftruncate(file.get(), size) != 0)
        throw SaveError::writeFailed(errno);
    if (const int error = flush(file.get()))
        throw SaveError::writeFailed(error);
    if (const int error = file.close())
        throw SaveError::writeFailed(error);
}

// Replaces an existing file through a temporary one where the new file can
// be what the old one was: one link, same owner, group, permission bits,
// ACL and extended attributes. Returns false, with nothing changed, where it
// cannot (the caller then writes in place): a second link, an owner or
// group the user may not give, an attribute the user may not read or set, a
// folder that refuses the temporary file or the rename (read-only,
// append-only, or another user's file in a sticky folder). A full disk is
// the write error: writing in place would overwrite the old file with the
// room for the new one already shown to be missing.
bool replace(const Folder &folder, const QByteArray &name, Fd &old, const struct stat &was,
             const EncodedPicture &bytes)
{
    if (was.st_nlink > 1 || folder.appendOnly())
        return false;
    TemporaryFile temporary;
    if (const int error = temporary.create(folder.fd.get())) {
        if (isNoSpace(error))
            throw SaveError::writeFailed(error);
        return false;
    }
    struct stat fresh {};
    if (::fstat(temporary.fd(), &fresh) != 0)
        return false;
    if ((fresh.st_uid != was.st_uid || fresh.st_gid != was.st_gid)
        && ::fchown(temporary.fd(), was.st_uid, was.st_gid) != 0)
        return false;
    // After fchown, which clears the set-user-ID and set-group-ID bits and
    // file capabilities.
    const std::optional<Attributes> attributes = attributesOf(old.get());
    if (!attributes || !giveAttributes(temporary.fd(), *attributes))
        return false;
    // After the ACL, whose mask entry stands for the group bits.
    if (::fchmod(temporary.fd(), was.st_mode & 07777) != 0)
        return false;
    // The kernel may drop the set-group-ID bit quietly.
    if (::fstat(temporary.fd(), &fresh) != 0 || fresh.st_mode != was.st_mode
        || fresh.st_uid != was.st_uid || fresh.st_gid != was.st_gid)
        return false;
    if (const int error = writeAll(temporary.fd(), bytes))
        throw SaveError::writeFailed(temporary.discard(error));
    if (const int error = temporary.commit(folder, name)) {
        if (isNoSpace(error))
            throw SaveError::writeFailed(error);
        return false;
    }
    return true;
}

void createNew(const Folder &folder, const QByteArray &name, const EncodedPicture &bytes,
               const QString &shown)
{
    TemporaryFile temporary;
    if (folder.appendOnly()) {
        // No temporary name: it could never be removed. Without O_TMPFILE
        // the file is made under its own name and written as an empty file
        // would be in place.
        if (temporary.create(folder.fd.get(), true) != 0) {
            Fd file(::openat(folder.fd.get(), name.constData(),
                             O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
            if (!file.valid())
                throw SaveError::cannotCreate(shown, errno);
            writeInPlace(file, bytes);
            // A folder whose flags could be read is open for reading.
            if (const int error = folder.flush(folder.fd.get()))
                throw SaveError::writeFailed(error);
            return;
        }
        if (const int error = writeAll(temporary.fd(), bytes))
            throw SaveError::writeFailed(temporary.discard(error));
        if (const int error = temporary.commitWithoutRename(folder, name))
            throw SaveError::cannotCreate(shown, error);
        return;
    }
    if (const int error = temporary.create(folder.fd.get()))
        throw SaveError::cannotCreate(shown, error);
    if (const int error = writeAll(temporary.fd(), bytes))
        throw SaveError::writeFailed(temporary.discard(error));
    if (const int error = temporary.commit(folder, name))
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
        // By whatever name it was reached (/dev/tty, /dev/stdout,
        // /proc/self/fd/2): binary bytes would only garble the screen.
        if (::isatty(existing.get()))
            throw SaveError::terminal(shown);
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
    const Folder folder(folderOf(target));
    if (!existing.valid()) {
        if (!folder.fd.valid())
            throw SaveError::cannotCreate(shown, folder.error);
        createNew(folder, name, bytes, shown);
        return;
    }
    // The name leads to the opened file (not so for a deleted file reached
    // through /proc), else only the opened file can be written.
    struct stat named {};
    const bool sameFile = ::stat(target.constData(), &named) == 0 && named.st_dev == old.st_dev
                          && named.st_ino == old.st_ino;
    if (sameFile && folder.fd.valid() && replace(folder, name, existing, old, bytes))
        return;
    writeInPlace(existing, bytes);
}
