#pragma once

#include <cerrno>
#include <cstddef>
#include <span>

#include <sys/uio.h>
#include <unistd.h>

// Writes all of data to the descriptor from where it stands, again after a
// signal or a short write. Returns 0, or the errno of the failed write (EIO
// where the system took nothing and said nothing).
inline int writeFully(int fd, const char *data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    return 0;
}

// The same for pieces written one after the other, as few calls as the
// system allows.
int writeFully(int fd, std::span<const iovec> pieces);
