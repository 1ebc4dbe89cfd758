#include "pngview.h"

#include "viewtext.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A chunk: its length, type, data and a CRC of the type and data.
constexpr std::int64_t kChunkHeader = 8;
constexpr std::int64_t kChunkOverhead = 12;
constexpr std::uint32_t kMostChunkLength = 0x7fffffff;
// The view is looked for among the first chunks only: a file of millions
// of empty chunks is not walked to its end.
constexpr int kMostChunks = 100;
// The keyword part of a tEXt chunk: the keyword and its NUL.
constexpr std::size_t kKeywordPart = kViewKeyword.size() + 1;

// PNG's CRC-32 is zlib's.
std::uint32_t pngCrc(const unsigned char *data, std::size_t size)
{
    return std::uint32_t(::crc32(0, data, uInt(size)));
}

std::uint32_t bigEndian(const unsigned char *bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16
           | std::uint32_t(bytes[2]) << 8 | std::uint32_t(bytes[3]);
}

bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

ViewReading fault(ViewFault kind, int systemError = 0)
{
    ViewReading reading;
    reading.fault = kind;
    reading.systemError = systemError;
    return reading;
}

// Closes the file on every way out.
class OpenFile
{
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() { ::close(fd_); }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    // size bytes from offset, again after a signal or a short read; 0, or
    // the errno of the failed read, or -1 where the file ends first.
    int readAt(std::int64_t offset, void *data, std::size_t size) const
    {
        auto *bytes = static_cast<unsigned char *>(data);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd_, bytes + done, size - done, off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                return -1;
            done += std::size_t(n);
        }
        return 0;
    }

private:
    int fd_;
};

ViewReading readFailure(int result)
{
    return result < 0 ? fault(ViewFault::Damaged) : fault(ViewFault::CannotRead, result);
}

// The view's tEXt chunk at offset, checked against its CRC.
ViewReading readViewChunk(const OpenFile &file, std::int64_t offset, std::uint32_t length)
{
    const std::size_t textSize = length - kKeywordPart;
    if (textSize > kMostViewText)
        return fault(ViewFault::Damaged);
    // The type, the data and the CRC, which covers the first two.
    std::string chunk(4 + length + 4, '\0');
    if (const int result = file.readAt(offset + 4, chunk.data(), chunk.size()); result != 0)
        return readFailure(result);
    const auto *bytes = reinterpret_cast<const unsigned char *>(chunk.data());
    if (pngCrc(bytes, 4 + length) != bigEndian(bytes + 4 + length))
        return fault(ViewFault::Damaged);
    return parseView(std::string_view(chunk).substr(4 + kKeywordPart, textSize));
}

// The chunks from the first, IHDR, up to the image data; size is the
// file's.
ViewReading findView(const OpenFile &file, std::int64_t size)
{
    std::int64_t offset = sizeof kSignature;
    for (int count = 0; count < kMostChunks; ++count) {
        unsigned char header[kChunkHeader];
        if (const int result = file.readAt(offset, header, sizeof header); result != 0)
            return readFailure(result);
        const std::uint32_t length = bigEndian(header);
        const std::string_view type(reinterpret_cast<const char *>(header + 4), 4);
        if (length > kMostChunkLength || !isLetter(header[4]) || !isLetter(header[5])
            || !isLetter(header[6]) || !isLetter(header[7]))
            return fault(ViewFault::Damaged);
        if (count == 0 && type != "IHDR")
            return fault(ViewFault::Damaged);
        if (offset + kChunkOverhead + length > size)
            return fault(ViewFault::Damaged);
        if (type == "IDAT" || type == "IEND")
            return fault(ViewFault::NoView);

        if (type == "tEXt" && length >= kKeywordPart) {
            char keyword[kKeywordPart];
            if (const int result = file.readAt(offset + kChunkHeader, keyword, sizeof keyword);
                result != 0)
                return readFailure(result);
            if (std::string_view(keyword, kViewKeyword.size()) == kViewKeyword
                && keyword[kViewKeyword.size()] == '\0')
                return readViewChunk(file, offset, length);
        }
        offset += kChunkOverhead + length;
    }
    return fault(ViewFault::NoView);
}

} // namespace

ViewReading readViewFromPng(const char *path)
{
    // A FIFO would wait for a writer and a device may act on being opened:
    // neither is opened. The descriptor is checked again, in case the name
    // was given to another file in between.
    struct stat status {};
    if (::stat(path, &status) == 0 && !S_ISREG(status.st_mode))
        return fault(ViewFault::NotAFile);
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fault(ViewFault::CannotOpen, errno);
    const OpenFile file(fd);
    if (::fstat(fd, &status) != 0)
        return fault(ViewFault::CannotRead, errno);
    if (!S_ISREG(status.st_mode))
        return fault(ViewFault::NotAFile);

    unsigned char signature[sizeof kSignature];
    const int result = file.readAt(0, signature, sizeof signature);
    if (result > 0)
        return fault(ViewFault::CannotRead, result);
    // Shorter than a signature, or another signature: not a PNG.
    if (result < 0 || std::memcmp(signature, kSignature, sizeof kSignature) != 0)
        return fault(ViewFault::NotPng);
    return findView(file, status.st_size);
}
