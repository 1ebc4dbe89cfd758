/*
 * Makes a picture's bytes in full in an unnamed file, then copies them on to their target. fill
 * tries the target's folder, then TMPDIR, then /tmp, and takes the size from the file itself;
 * writeTo copies exactly that many bytes, so fill must come first.
 */
#include "scratchfile.h"

#include "writefully.h"

#include <QByteArray>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unnamed file: O_TMPFILE in the open folder, or in the temporary
// folder by its path, where a file system without unnamed files gets a
// name that is removed at once.
int unnamedFileIn(int folder)
{
    return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

int unnamedFileIn(const char *path)
{
    const int fd = ::open(path, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Only a file system without unnamed files gets a named file; any other failure, such as
    // EACCES, is returned as it is.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    QByteArray name = QByteArray(path) + "/.dedarezava-scratch-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // Removed at once: the descriptor alone keeps the file, which goes when it is closed.
    if (named >= 0)
        ::unlink(name.constData());
    return named;
}

} // namespace

int ScratchFile::fill(PictureBytes &source, const Folder &near)
{
    fd_.reset(unnamedFileIn(near.fd.get()));
    if (!fd_.valid()) {
        const char *folder = std::getenv("TMPDIR");
        if (folder && *folder)
            fd_.reset(unnamedFileIn(folder));
        if (!fd_.valid())
            fd_.reset(unnamedFileIn("/tmp"));
        if (!fd_.valid())
            return errno;
    }
    if (const int error = source.writeTo(fd_.get()))
        return error;
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        return errno;
    size_ = st.st_size;
    return 0;
}

int ScratchFile::writeTo(int fd)
{
    std::vector<char> buffer(std::size_t(1) << 20);
    for (off_t at = 0; at < size_;) {
        const ssize_t n = ::pread(fd_.get(), buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        // A read that ends (0) before size_ means the file is shorter than fill found, reported as
        // EIO.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        if (const int error = writeFully(fd, buffer.data(), std::size_t(n)))
            return error;
        at += n;
    }
    return 0;
}
