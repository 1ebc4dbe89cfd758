#include "savepicture.h"

#include "encodedpicture.h"
#include "fileattributes.h"
#include "savefolder.h"
#include "saveerror.h"
#include "savesignals.h"
#include "scratchfile.h"
#include "temporaryfile.h"
#include "writefully.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The file's data and its metadata on the disk, so that a power cut after
// this cannot leave it empty.
int flush(int fd)
{
    return ::fsync(fd) == 0 ? 0 : errno;
}

bool isRefusal(int error)
{
    return error == EACCES || error == EPERM;
}

// A device or FIFO: written as it is, never replaced or truncated. A
// device that keeps data (a disk) has it on the medium before success.
void writeThrough(Fd &file, PictureBytes &bytes)
{
    if (const int error = bytes.writeTo(file.get()))
        throw SaveError::writeFailed(error);
    // EINVAL: a FIFO, socket or character device has nothing to flush.
    if (::fsync(file.get()) != 0 && errno != EINVAL)
        throw SaveError::writeFailed(errno);
    if (const int error = file.close())
        throw SaveError::writeFailed(error);
}

// A descriptor the process was given, reached by a name such as
// /dev/stdout: written as standard output is, from where it stands (at its
// end where it was opened to append) and never truncated, so that what the
// shell's >> keeps stays.
void writeToInherited(int fd, PictureBytes &bytes, const QString &shown)
{
    if (::isatty(fd))
        throw SaveError::terminal(shown);
    if ((::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY)
        throw SaveError::cannotCreate(shown, EBADF);
    if (const int error = bytes.writeTo(fd))
        throw SaveError::writeFailed(error);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) != 0 && errno != EINVAL)
        throw SaveError::writeFailed(errno);
}

// File systems known to overwrite a file's blocks where they lie. Any other
// may copy on write (btrfs, XFS's shared extents, ZFS, or whatever is behind
// FUSE or NFS) and then needs new blocks for every one overwritten, which
// reserving space does not promise.
bool overwritesInPlace(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// Whether the file system shows room for size bytes more, the old file's
// blocks not counted as room.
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

// Whether the file size limit lets a file reach size bytes.
bool withinSizeLimit(off_t size)
{
    rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
           || rlim_t(size) <= limit.rlim_cur;
}

// A new file whose length is known is given its blocks before its bytes
// are made, so that a picture that cannot fit is refused before a render
// that may take hours, rather than at its end. Returns 0 or the errno.
int reserve(int fd, qint64 size)
{
    if (size < 0)
        return 0;
    if (!withinSizeLimit(off_t(size)))
        return EFBIG;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return 0;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    return roomFor(fd, off_t(size)) ? 0 : ENOSPC;
}

// Two saves into one file take turns, so that neither leaves its bytes
// among the other's. Where the file system takes no locks, there is none.
void lockForWriting(int fd)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLKW, &whole) == 0)
            return;
        if (errno != EINTR)
            break;
    }
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

// Before an existing file's first byte is overwritten: the new contents
// fit (file size limit, space reserved, or shown free where reserving is
// not possible or overwriting needs new blocks).
void checkRoomInPlace(int fd, off_t size)
{
    if (!withinSizeLimit(size))
        throw SaveError::writeFailed(EFBIG);
    // KEEP_SIZE reserves the blocks without changing the file's length, so a
    // refusal leaves the file as it was. Where it cannot reserve (NFS before
    // 4.2, many FUSE file systems) or where overwriting needs new blocks,
    // the free space must show that the whole picture fits.
    const bool reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) == 0;
    if (!reserved && errno != EOPNOTSUPP && errno != ENOSYS)
        throw SaveError::writeFailed(errno);
    if ((!reserved || !overwritesInPlace(fd)) && !roomFor(fd, size))
        throw SaveError::writeFailed(ENOSPC);
}

// The existing file keeps its inode, links, owner, mode and attributes.
// Everything that can be checked is checked before its first byte is
// overwritten, so such a failure leaves it as it was, and the signals that
// end the process wait until the whole picture is on the disk. Bytes still
// to be made (a render) are made first in a scratch file, so that the
// signals are never held for long. Only an I/O error or a power cut during
// the write itself may leave a mix of old and new bytes. The folder is
// flushed too where the file is new in it.
void writeInPlace(Fd &file, PictureBytes &bytes, const Folder &folder, bool newInFolder = false)
{
    lockForWriting(file.get());
    ScratchFile scratch;
    PictureBytes *made = &bytes;
    if (!bytes.ready()) {
        if (bytes.knownSize() >= 0)
            checkRoomInPlace(file.get(), off_t(bytes.knownSize()));
        if (const int error = scratch.fill(bytes, folder))
            throw SaveError::writeFailed(error);
        made = &scratch;
    }
    const off_t size = off_t(made->knownSize());
    checkRoomInPlace(file.get(), size);
    {
        const SaveSignals::Hold whole;
        if (const int error = made->writeTo(file.get()))
            throw SaveError::writeFailed(error);
        if (::ftruncate(file.get(), size) != 0)
            throw SaveError::writeFailed(errno);
        if (const int error = flush(file.get()))
            throw SaveError::writeFailed(error);
        if (newInFolder) {
            if (const int error = folder.flush(file.get()))
                throw SaveError::writeFailed(error);
        }
    }
    if (const int error = file.close())
        throw SaveError::writeFailed(error);
}

// chattr's flags that a user may set on a file of their own. Immutable and
// append-only files are never replaced: they cannot be opened to write.
constexpr int kKeptFlags = FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL | FS_COMPR_FL | FS_NOCOMP_FL
                           | FS_NOCOW_FL | FS_SECRM_FL | FS_UNRM_FL | FS_NOTAIL_FL
                           | FS_JOURNAL_DATA_FL;

// Gives the new, still empty file (no copy on write only takes there) the
// old one's flags; false where they cannot be given exactly.
bool giveFlags(int from, int to)
{
    int was = 0;
    if (::ioctl(from, FS_IOC_GETFLAGS, &was) != 0)
        return true;  // a file system without them
    const int wanted = was & kKeptFlags;
    int now = 0;
    if (::ioctl(to, FS_IOC_GETFLAGS, &now) != 0)
        return wanted == 0;
    if ((now & kKeptFlags) == wanted)
        return true;
    int next = (now & ~kKeptFlags) | wanted;
    return ::ioctl(to, FS_IOC_SETFLAGS, &next) == 0 && ::ioctl(to, FS_IOC_GETFLAGS, &now) == 0
           && (now & kKeptFlags) == wanted;
}

// Replaces an existing file through a temporary one where the new file can
// be what the old one was: one link, same owner, group, permission bits,
// ACL, extended attributes and flags. Returns false, with nothing changed,
// where it cannot (the caller then writes in place): a second link, an
// owner or group the user may not give, an attribute or flag the user may
// not read or set (InPlace), or a folder that takes no second name: the user
// may not write in it, or it is append-only (InPlaceByFolder). Any other failure, of the temporary
// file or of the rename, fails the save with the old file as it was.
SavedAs replace(const Folder &folder, bool appendOnly, const QByteArray &name, const Fd &old,
                const struct stat &was, PictureBytes &bytes)
{
    if (was.st_nlink > 1)
        return SavedAs::InPlace;
    if (appendOnly)
        return SavedAs::InPlaceByFolder;
    TemporaryFile temporary;
    if (const int error = temporary.create(folder)) {
        if (isRefusal(error))
            return SavedAs::InPlaceByFolder;
        throw SaveError::writeFailed(error);
    }
    struct stat fresh {};
    if (::fstat(temporary.fd(), &fresh) != 0)
        throw SaveError::writeFailed(temporary.discard(errno));
    if ((fresh.st_uid != was.st_uid || fresh.st_gid != was.st_gid)
        && ::fchown(temporary.fd(), was.st_uid, was.st_gid) != 0)
        return SavedAs::InPlace;
    // After fchown, which clears the set-user-ID and set-group-ID bits and
    // file capabilities.
    const std::optional<Attributes> attributes = attributesOf(old.get());
    if (!attributes || !giveAttributes(temporary.fd(), *attributes))
        return SavedAs::InPlace;
    // After the ACL, whose mask entry stands for the group bits.
    if (::fchmod(temporary.fd(), was.st_mode & 07777) != 0)
        return SavedAs::InPlace;
    // The kernel may drop the set-group-ID bit quietly.
    if (::fstat(temporary.fd(), &fresh) != 0 || fresh.st_mode != was.st_mode
        || fresh.st_uid != was.st_uid || fresh.st_gid != was.st_gid)
        return SavedAs::InPlace;
    if (!giveFlags(old.get(), temporary.fd()))
        return SavedAs::InPlace;
    if (const int error = reserve(temporary.fd(), bytes.knownSize()))
        throw SaveError::writeFailed(temporary.discard(error));
    if (const int error = bytes.writeTo(temporary.fd()))
        throw SaveError::writeFailed(temporary.discard(error));
    if (const int error = temporary.commit(name))
        throw SaveError::writeFailed(error);
    return SavedAs::Whole;
}

// A new file of the user's own under the name, through a temporary file:
// where nothing is there, or in place of a file in a shared folder that is
// not to be written into. refused: the error for a folder that takes no
// such name.
template<typename Refusal>
void writeNewFile(const Folder &folder, const QByteArray &name, PictureBytes &bytes,
                  Refusal refused)
{
    TemporaryFile temporary;
    if (const int error = temporary.create(folder))
        throw refused(error);
    if (const int error = reserve(temporary.fd(), bytes.knownSize()))
        throw SaveError::writeFailed(temporary.discard(error));
    if (const int error = bytes.writeTo(temporary.fd()))
        throw SaveError::writeFailed(temporary.discard(error));
    if (const int error = temporary.commit(name))
        throw refused(error);
}

void createNew(const Folder &folder, bool appendOnly, const QByteArray &name,
               PictureBytes &bytes, const QString &shown)
{
    const auto cannotCreate = [&shown](int error) { return SaveError::cannotCreate(shown, error); };
    if (!appendOnly) {
        writeNewFile(folder, name, bytes, cannotCreate);
        return;
    }
    // No temporary name: it could never be removed. The file appears whole
    // under its own name; without O_TMPFILE it is made under that name and
    // written as an empty file would be in place.
    TemporaryFile temporary;
    if (temporary.create(folder, true) == 0) {
        if (const int error = reserve(temporary.fd(), bytes.knownSize()))
            throw SaveError::writeFailed(temporary.discard(error));
        if (const int error = bytes.writeTo(temporary.fd()))
            throw SaveError::writeFailed(temporary.discard(error));
        if (const int error = temporary.commitWithoutRename(name))
            throw cannotCreate(error);
        return;
    }
    Fd file(::openat(folder.fd.get(), name.constData(),
                     O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid())
        throw cannotCreate(errno);
    writeInPlace(file, bytes, folder, true);
}

} // namespace

void useNamedTemporaryFiles(bool named)
{
    TemporaryFile::useNamedFiles(named);
}

SavedAs savePicture(const QImage &picture, const QString &path)
{
    return savePicture(picture, QFile::encodeName(path));
}

SavedAs savePicture(const QImage &picture, const QByteArray &nativePath)
{
    // The whole file is known before anything on disk is touched: what is
    // to be written and how long it is.
    std::optional<EncodedPicture> encoded = EncodedPicture::encodeBmp(picture);
    // Encoding into memory only fails when memory runs out.
    if (!encoded)
        throw SaveError::writeFailed(ENOMEM);
    return savePicture(*encoded, nativePath);
}

SavedAs savePicture(PictureBytes &bytes, const QByteArray &nativePath)
{
    const QString shown = QFile::decodeName(nativePath);
    const SaveSignals duringSave;

    if (const int fd = inheritedDescriptor(nativePath); fd >= 0) {
        writeToInherited(fd, bytes, shown);
        return SavedAs::Whole;
    }

    Located target = locate(nativePath, shown);
    const Folder &folder = target.folder;
    if (!target.file.valid()) {
        const bool appendOnly = folder.appendOnly();
        if (!appendOnly)
            removeStaleTemporaryFiles(folder);
        createNew(folder, appendOnly, target.name, bytes, shown);
        return SavedAs::Whole;
    }
    Fd &file = target.file;
    const struct stat &was = target.st;
    // By whatever name it was reached (/dev/tty, a link to it): binary
    // bytes would only garble the screen.
    if (::isatty(file.get()))
        throw SaveError::terminal(shown);
    // Not blocking was for the open alone; a write may wait for a FIFO's
    // reader.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);

    // In a shared folder anyone may have put the name there. As the kernel's
    // protected_regular and protected_hardlinks would have it, whatever they
    // are set to: another user's file, or a second name of any file, is
    // never written into; such a name gets a new file of the user's own
    // where the user may replace it, and is refused where not.
    const uid_t user = ::geteuid();
    const bool planted = folder.shared()
                         && (was.st_nlink > 1
                             || (was.st_uid != user && was.st_uid != folder.st.st_uid));
    if (!S_ISREG(was.st_mode)) {
        if (planted)
            throw SaveError::sharedFolderFile(shown);
        writeThrough(file, bytes);
        return SavedAs::Whole;
    }
    const bool appendOnly = folder.appendOnly();
    if (!appendOnly)
        removeStaleTemporaryFiles(folder);
    if (planted) {
        if (appendOnly)
            throw SaveError::sharedFolderFile(shown);
        file.reset();
        writeNewFile(folder, target.name, bytes, [&shown](int error) {
            return isRefusal(error) ? SaveError::sharedFolderFile(shown)
                                    : SaveError::writeFailed(error);
        });
        return SavedAs::Whole;
    }
    const SavedAs saved = replace(folder, appendOnly, target.name, file, was, bytes);
    if (saved != SavedAs::Whole)
        writeInPlace(file, bytes, folder);
    return saved;
}
