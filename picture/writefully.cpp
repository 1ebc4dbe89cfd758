#include "writefully.h"

#include <algorithm>
#include <array>
#include <climits>

int writeFully(int fd, std::span<const iovec> pieces)
{
    std::array<iovec, IOV_MAX> batch;
    while (!pieces.empty()) {
        // Nothing to write makes no call, and a call that takes nothing of
        // a non-empty write is a failure.
        if (pieces.front().iov_len == 0) {
            pieces = pieces.subspan(1);
            continue;
        }
        const std::size_t count = std::min(pieces.size(), batch.size());
        std::copy_n(pieces.begin(), count, batch.begin());
        const ssize_t n = ::writev(fd, batch.data(), int(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        // Past the pieces written whole; a piece cut short is finished on
        // its own.
        std::size_t left = std::size_t(n);
        while (!pieces.empty() && left >= pieces.front().iov_len) {
            left -= pieces.front().iov_len;
            pieces = pieces.subspan(1);
        }
        if (left > 0) {
            const iovec &cut = pieces.front();
            if (const int error = writeFully(fd, static_cast<const char *>(cut.iov_base) + left,
                                             cut.iov_len - left))
                return error;
            pieces = pieces.subspan(1);
        }
    }
    return 0;
}
