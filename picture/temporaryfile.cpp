#include "temporaryfile.h"

#include "saveerror.h"
#include "savesignals.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool namedFiles = false;

constexpr char kPrefix[] = ".dedarezava-";
constexpr int kDigits = 12;

bool isOurName(const char *name)
{
    if (std::strncmp(name, kPrefix, sizeof kPrefix - 1) != 0)
        return false;
    const char *digits = name + sizeof kPrefix - 1;
    for (int n = 0; n < kDigits; ++n)
        if (!std::isxdigit(static_cast<unsigned char>(digits[n])))
            return false;
    return digits[kDigits] == '\0';
}

QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

bool hasCapability(int capability)
{
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    return data[capability / 32].effective & (1u << (capability % 32));
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A lock that others cannot take while the file is in use. Returns 0, or
// the errno (EWOULDBLOCK: someone holds it).
int lockExclusively(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

bool locksUnsupported(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

} // namespace

void TemporaryFile::useNamedFiles(bool named)
{
    namedFiles = named;
}

int TemporaryFile::create(const Folder &folder, bool anonymousOnly)
{
    folder_ = &folder;
    if (!namedFiles) {
        fd_.reset(::openat(folder.fd.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        const int error = errno;
        if (fd_.valid()) {
            // Without /proc (a chroot, a small container) only the privilege
            // to link by descriptor can name it; without either, a named file
            // is made from the start rather than one that could never be
            // named.
            struct stat own {}, byProc {};
            if (::fstat(fd_.get(), &own) == 0 && ::stat(procPath(fd_.get()).constData(), &byProc) == 0
                && sameFile(own, byProc))
                naming_ = Naming::Proc;
            else if (hasCapability(CAP_DAC_READ_SEARCH))
                naming_ = Naming::EmptyPath;
            if (naming_ != Naming::Named) {
                lockExclusively(fd_.get());
                return 0;
            }
            fd_.reset();
            if (anonymousOnly)
                return EOPNOTSUPP;
        } else if (anonymousOnly) {
            return error;
        }
    } else if (anonymousOnly) {
        return EOPNOTSUPP;
    }
    // No O_TMPFILE here (FUSE, NFS, older kernels) or not wanted.
    naming_ = Naming::Named;
    return takeHiddenName();
}

int TemporaryFile::linkAs(const char *name)
{
    const int folder = folder_->fd.get();
    if (naming_ == Naming::EmptyPath)
        return ::linkat(fd_.get(), "", folder, name, AT_EMPTY_PATH) == 0 ? 0 : errno;
    return ::linkat(AT_FDCWD, procPath(fd_.get()).constData(), folder, name, AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

// Gives the file a hidden name of its own in the folder: a new file there,
// or the anonymous one linked. A name that is taken means another try. The
// signal handlers know the name from the moment it exists. Returns 0 or the
// errno of the failure.
int TemporaryFile::takeHiddenName()
{
    static std::random_device seed;
    static std::mt19937_64 random(seed());
    const int folder = folder_->fd.get();
    for (int attempt = 0; attempt < 100; ++attempt) {
        SaveSignals::Hold hold;
        std::snprintf(name_, sizeof name_, "%s%0*llx", kPrefix, kDigits,
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        int error = 0;
        if (naming_ == Naming::Named) {
            fd_.reset(::openat(folder, name_, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
            error = fd_.valid() ? 0 : errno;
        } else {
            error = linkAs(name_);
        }
        if (error == EEXIST)
            continue;
        if (error != 0)
            return error;
        named_ = true;
        SaveSignals::track(folder, name_);
        if (naming_ != Naming::Named)
            return 0;  // locked since it was made
        // Another save's clean-up may have found the new file before it was
        // locked: it then holds the lock, or has removed the name.
        const int lockError = lockExclusively(fd_.get());
        struct stat own {}, named {};
        const bool stillOurs = (lockError == 0 || locksUnsupported(lockError))
                               && ::fstat(fd_.get(), &own) == 0
                               && ::fstatat(folder, name_, &named, AT_SYMLINK_NOFOLLOW) == 0
                               && sameFile(own, named);
        if (stillOurs)
            return 0;
        SaveSignals::forget();
        named_ = false;
        fd_.reset();
    }
    return EEXIST;
}

int TemporaryFile::commit(const QByteArray &target)
{
    if (::fsync(fd_.get()) != 0)
        throw SaveError::writeFailed(discard(errno));
    if (!named_) {
        if (const int error = takeHiddenName())
            return discard(error);
    }
    if (::renameat(folder_->fd.get(), name_, folder_->fd.get(), target.constData()) != 0)
        return discard(errno);
    SaveSignals::forget();
    named_ = false;
    finish();
    return 0;
}

int TemporaryFile::commitWithoutRename(const QByteArray &target)
{
    if (::fsync(fd_.get()) != 0)
        throw SaveError::writeFailed(discard(errno));
    if (const int error = linkAs(target.constData()))
        return discard(error);
    finish();
    return 0;
}

int TemporaryFile::discard(int error)
{
    fd_.reset();
    if (named_) {
        ::unlinkat(folder_->fd.get(), name_, 0);
        SaveSignals::forget();
        named_ = false;
    }
    return error;
}

// The name is in place: the folder's entry to the disk, then the descriptor
// closed. The file is the new one whatever fails here.
void TemporaryFile::finish()
{
    if (const int error = folder_->flush(fd_.get()))
        throw SaveError::writeFailed(error);
    if (const int error = fd_.close())
        throw SaveError::writeFailed(error);
}

void removeStaleTemporaryFiles(const Folder &folder)
{
    Fd listing = folder.openForReading();
    if (!listing.valid())
        return;
    DIR *entries = ::fdopendir(listing.get());
    if (entries == nullptr)
        return;
    listing.release();
    const int at = ::dirfd(entries);
    const time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(entries)) {
        if (!isOurName(entry->d_name))
            continue;
        const Fd file(::openat(at, entry->d_name,
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!file.valid() || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid() || st.st_nlink != 1)
            continue;
        const int lockError = lockExclusively(file.get());
        if (lockError != 0 && !(locksUnsupported(lockError) && now - st.st_mtime > 3600))
            continue;
        // Removed while held, and only if the name still leads to it.
        struct stat named {};
        if (::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(st, named))
            ::unlinkat(at, entry->d_name, 0);
    }
    ::closedir(entries);
}
