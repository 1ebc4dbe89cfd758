// Reading the view from a file: PNGs put together here chunk by chunk, and
// names that are no regular file, each answered at once by its kind.
#include "pngview.h"
#include "sameview.h"
#include "viewtext.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// PNG's CRC-32, zlib's.
std::uint32_t crc(std::string_view bytes)
{
    return std::uint32_t(::crc32(0, reinterpret_cast<const Bytef *>(bytes.data()),
                                 uInt(bytes.size())));
}

std::string bigEndian(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A chunk whose length field says what it is told.
std::string chunkClaiming(std::uint32_t length, std::string_view type, std::string_view data)
{
    const std::string typeAndData = std::string(type).append(data);
    return bigEndian(length) + typeAndData + bigEndian(crc(typeAndData));
}

std::string chunk(std::string_view type, std::string_view data)
{
    return chunkClaiming(std::uint32_t(data.size()), type, data);
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
// 1 x 1, 8-bit grey, not interlaced.
const std::string kHeader =
    chunk("IHDR", bigEndian(1) + bigEndian(1) + std::string("\x08\x00\x00\x00\x00", 5));
// Its one row, filter 0 and a black pixel, in a zlib stream of one stored
// block: 78 01; final and stored, 2 bytes (02 00, and fd ff inverted); the
// bytes; Adler-32 of two zeros, 1 + 0 + 0 and 1 + 1: 0x00020001.
const std::string kImage =
    chunk("IDAT", std::string("\x78\x01\x01\x02\x00\xfd\xff\x00\x00\x00\x02\x00\x01", 13));
const std::string kEnd = chunk("IEND", "");

SavedView viewWithLimit(std::int32_t limit)
{
    SavedView view;
    view.params = {-0.745, 0.113, 0.01, limit, 37};
    view.switches = {RenderMode::Julia, true, 400, 300};
    view.switches.supersample = 2;
    return view;
}

const SavedView kView = viewWithLimit(500);

std::string viewChunk(std::string_view keyword, std::string_view text)
{
    return chunk("tEXt", std::string(keyword) + '\0' + std::string(text));
}

const std::string kViewText = formatView(kView, "1.0.0");
const std::string kGoodChunk = viewChunk(kViewKeyword, kViewText);

std::string withByte(std::string bytes, std::size_t at, char value)
{
    bytes[at] = value;
    return bytes;
}

std::string written(const std::string &dir, const std::string &bytes)
{
    const std::string path = dir + "/view.png";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

struct FileCase {
    const char *name;
    std::string (*make)(const std::string &dir);
    ViewFault fault;
    int systemError = 0;
};

std::ostream &operator<<(std::ostream &out, const FileCase &c)
{
    return out << c.name;
}

using F = ViewFault;
using D = const std::string &;

const FileCase kFiles[] = {
    {"a good file", [](D d) { return written(d, kSignature + kHeader + kGoodChunk + kImage + kEnd); },
     F::None},
    // A short tEXt, another keyword and one that starts with ours are
    // passed over.
    {"the view after other chunks",
     [](D d) {
         return written(d, kSignature + kHeader + chunk("gAMA", bigEndian(45455))
                               + chunk("tEXt", std::string("a\0b", 3))
                               + viewChunk("Comment", "hello")
                               + viewChunk("dedarezava viewer", "limit=1\n") + kGoodChunk
                               + kImage + kEnd);
     },
     F::None},
    {"the longest view text",
     [](D d) {
         const std::string text = formatView(kView, "1.0.0");
         const std::string padded =
             formatView(kView, "1.0.0" + std::string(kMostViewText - text.size(), '-'));
         return written(d, kSignature + kHeader + viewChunk(kViewKeyword, padded) + kImage + kEnd);
     },
     F::None},
    {"no view", [](D d) { return written(d, kSignature + kHeader + kImage + kEnd); }, F::NoView},
    {"the view under another keyword",
     [](D d) {
         return written(d, kSignature + kHeader + viewChunk("Comment", kViewText) + kImage + kEnd);
     },
     F::NoView},
    {"a keyword that starts with ours",
     [](D d) {
         return written(d, kSignature + kHeader + viewChunk("dedarezava viewer", kViewText)
                               + kImage + kEnd);
     },
     F::NoView},
    // Only the chunks before the image data are looked at.
    {"the view after the image data",
     [](D d) { return written(d, kSignature + kHeader + kImage + kGoodChunk + kEnd); }, F::NoView},
    {"a bad checksum on the view",
     [](D d) {
         const std::string bad = withByte(kGoodChunk, kGoodChunk.size() - 1,
                                          char(kGoodChunk.back() ^ 1));
         return written(d, kSignature + kHeader + bad + kImage + kEnd);
     },
     F::Damaged},
    // "mode=julia" as "mode=juliA": the checksum covers the text.
    {"a changed byte in the view",
     [](D d) {
         const std::string bad = withByte(kGoodChunk, kGoodChunk.find("julia") + 4, 'A');
         return written(d, kSignature + kHeader + bad + kImage + kEnd);
     },
     F::Damaged},
    {"cut inside the view",
     [](D d) {
         return written(d, kSignature + kHeader + kGoodChunk.substr(0, kGoodChunk.size() - 10));
     },
     F::Damaged},
    // No view before it, but a file cut short is damaged first.
    {"cut inside the image data",
     [](D d) { return written(d, kSignature + kHeader + kImage.substr(0, kImage.size() - 5)); },
     F::Damaged},
    {"cut inside a chunk header",
     [](D d) { return written(d, kSignature + kHeader + kGoodChunk.substr(0, 5)); }, F::Damaged},
    {"the signature alone", [](D d) { return written(d, kSignature); }, F::Damaged},
    // PNG's largest length, in a file of some hundred bytes.
    {"a chunk length of 2^31 - 1",
     [](D d) {
         return written(d, kSignature + kHeader
                               + chunkClaiming(0x7fffffff, "gAMA", bigEndian(45455))
                               + kGoodChunk + kImage + kEnd);
     },
     F::Damaged},
    {"a chunk length past PNG's largest",
     [](D d) {
         return written(d, kSignature + kHeader
                               + chunkClaiming(0x80000000, "gAMA", bigEndian(45455))
                               + kGoodChunk + kImage + kEnd);
     },
     F::Damaged},
    {"a view chunk claiming one byte more",
     [](D d) {
         const std::string data = std::string(kViewKeyword) + '\0' + kViewText;
         return written(d, kSignature + kHeader
                               + chunkClaiming(std::uint32_t(data.size() + 1), "tEXt", data)
                               + kImage + kEnd);
     },
     F::Damaged},
    // One byte past the longest: not read at all.
    {"a view text too long for a view",
     [](D d) {
         const std::string text = formatView(kView, "1.0.0");
         const std::string padded =
             formatView(kView, "1.0.0" + std::string(kMostViewText + 1 - text.size(), '-'));
         return written(d, kSignature + kHeader + viewChunk(kViewKeyword, padded) + kImage + kEnd);
     },
     F::Damaged},
    {"the view before the header",
     [](D d) { return written(d, kSignature + kGoodChunk + kHeader + kImage + kEnd); },
     F::Damaged},
    {"a chunk type that is not letters",
     [](D d) {
         return written(d, kSignature + kHeader + chunk(std::string(4, '\0'), "") + kGoodChunk
                               + kImage + kEnd);
     },
     F::Damaged},
    // A sound file whose view the command line would refuse.
    {"a view with limit 0",
     [](D d) {
         const std::string text = formatView(viewWithLimit(0), "1.0.0");
         return written(d, kSignature + kHeader + viewChunk(kViewKeyword, text) + kImage + kEnd);
     },
     F::OutOfRange},
    {"a BMP file", [](D d) { return written(d, "BM" + std::string(100, '\0')); }, F::NotPng},
    {"an empty file", [](D d) { return written(d, ""); }, F::NotPng},
    {"half a signature", [](D d) { return written(d, kSignature.substr(0, 4)); }, F::NotPng},
    {"a missing file", [](D d) { return d + "/missing.png"; }, F::CannotOpen, ENOENT},
    {"a folder", [](D d) { return d; }, F::NotAFile},
    {"a FIFO",
     [](D d) {
         const std::string path = d + "/fifo.png";
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         return path;
     },
     F::NotAFile},
    {"a socket",
     [](D d) {
         const std::string path = d + "/socket.png";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         path.copy(address.sun_path, sizeof address.sun_path - 1);
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
         ::close(fd);
         return path;
     },
     F::NotAFile},
    {"/dev/zero", [](D) { return std::string("/dev/zero"); }, F::NotAFile},
};

class PngViewFile : public testing::TestWithParam<FileCase>
{
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "pngviewXXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        if (!dir_.empty())
            std::filesystem::remove_all(dir_);
    }

    std::string dir_;
};

// Whatever the file, the answer comes at once; a reader left waiting on a
// FIFO is let go by a writer opening it, so that the test can end.
ViewReading readPromptly(const std::string &path)
{
    std::future<ViewReading> reading =
        std::async(std::launch::async, [&path] { return readViewFromPng(path.c_str()); });
    if (reading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "still reading " << path << " after 10 s";
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    return reading.get();
}

TEST_P(PngViewFile, IsAnsweredByItsKind)
{
    const FileCase &c = GetParam();
    const ViewReading reading = readPromptly(c.make(dir_));
    EXPECT_EQ(reading.fault, c.fault);
    EXPECT_EQ(reading.systemError, c.systemError);
    if (c.fault == ViewFault::None && reading.ok()) {
        expectSameView(reading.view, kView);
        EXPECT_TRUE(reading.view.version.starts_with("1.0.0"));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PngViewFile, testing::ValuesIn(kFiles), [](const auto &info) {
    std::string n = info.param.name;
    for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
});

// The helper's checksum is PNG's: IEND's, the same in every PNG file, is
// AE 42 60 82.
TEST(PngViewHelpers, ChecksumOfTheEndChunk)
{
    EXPECT_EQ(kEnd, std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
}

// Offsets past 2^31: the view follows a chunk of PNG's largest length, a
// hole in a sparse file that is skipped, never read.
TEST_F(PngViewFile, ViewPastTheLargestChunk)
{
    const std::string path = dir_ + "/large.png";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string start =
        kSignature + kHeader + bigEndian(0x7fffffff) + "prVt";
    const std::string rest = kGoodChunk + kImage + kEnd;
    // The largest chunk's data and checksum, then the rest.
    const off_t restAt = off_t(start.size()) + 0x7fffffff + 4;
    const bool wrote = ::pwrite(fd, start.data(), start.size(), 0) == ssize_t(start.size())
                       && ::pwrite(fd, rest.data(), rest.size(), restAt) == ssize_t(rest.size());
    ::close(fd);
    ASSERT_TRUE(wrote) << "a sparse file of 2 GiB";

    const ViewReading reading = readPromptly(path);
    ASSERT_EQ(reading.fault, ViewFault::None);
    expectSameView(reading.view, kView);
}

// Root reads any file: the case needs another user.
TEST_F(PngViewFile, NoPermission)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files without read permission";
    const std::string path = written(dir_, kSignature + kHeader + kGoodChunk + kImage + kEnd);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const ViewReading reading = readPromptly(path);
    EXPECT_EQ(reading.fault, ViewFault::CannotOpen);
    EXPECT_EQ(reading.systemError, EACCES);
}

} // namespace
