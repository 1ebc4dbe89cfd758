// The streaming PNG encoder: what libpng, with every check on, decodes from
// its files; the same bytes whatever the threads and bands; the header and
// texts; failed writes and streams dropped part-way.
#include "pngrowfilter.h"
#include "pngstream.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<TColor> pixels;
};

TColor rgb(int r, int g, int b) { return TColor(r | g << 8 | b << 16); }

// Flat bands, noise, gradients and vertical stripes side by side, so that
// rows differ in which filter suits them.
Picture mixed(int width, int height)
{
    Picture p{width, height, std::vector<TColor>(std::size_t(width) * std::size_t(height))};
    std::mt19937 noise(12345);
    const TColor flat[] = {rgb(10, 200, 77), rgb(0, 0, 0), rgb(255, 255, 255), rgb(61, 240, 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            TColor &c = p.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            switch ((x / 23 + y / 17) % 4) {
            case 0:
                c = flat[(y / 17) % 4];
                break;
            case 1:
                c = TColor(noise() & 0xFFFFFF);
                break;
            case 2:
                c = rgb((x * 7 + y * 3) & 0xFF, (x + y) & 0xFF, (y * 5) & 0xFF);
                break;
            default:
                c = rgb(x & 0xFF, (x * 3) & 0xFF, 90);
            }
        }
    return p;
}

// Rows that each filter codes with the fewest changes between bytes, the
// rule the encoder chooses by (equal counts go to the first of None, Sub,
// Up, Paeth). Row 0 is noise; the others, below it:
//   1 repeats row 0: Up leaves all zeros (Paeth too, but comes later);
//   2 is one grey: None is all one byte, Sub changes once (0x80 to 0);
//   3 is one colour of three different bytes: None and Up change at every
//     byte, Sub and Paeth are zeros after the first pixel;
//   4 is noise on the left, one colour d on the right (any filter);
//   5 repeats row 4 on the left and is one colour d + (1, 2, 3) on the
//     right: Paeth predicts the row above on the left and the left pixel
//     on the right, so it is zeros but for the first right pixel; Up
//     repeats 1, 2, 3 all along the right, None and Sub see noise.
Picture filterRows()
{
    const int width = 37;  // odd, and not whole blocks of 16 bytes
    Picture p{width, 6, std::vector<TColor>(std::size_t(width) * 6)};
    std::mt19937 noise(7);
    const auto at = [&](int x, int y) -> TColor & { return p.pixels[std::size_t(y * width + x)]; };
    for (int x = 0; x < width; ++x) {
        at(x, 0) = TColor(noise() & 0xFFFFFF);
        at(x, 1) = at(x, 0);
        at(x, 2) = rgb(0x80, 0x80, 0x80);
        at(x, 3) = rgb(10, 200, 77);
        at(x, 4) = x < 20 ? TColor(noise() & 0xFFFFFF) : rgb(5, 6, 7);
        at(x, 5) = x < 20 ? at(x, 4) : rgb(6, 8, 10);
    }
    return p;
}

// The rows in bands of the sizes given, taken in turn; none: all at once.
// The first result that is not 0, or 0.
int feed(PngStream &stream, const Picture &p, const std::vector<int> &bands)
{
    const std::size_t width = std::size_t(p.width);
    int result = 0;
    std::size_t band = 0;
    for (int top = 0; top < p.height;) {
        const int rows =
            bands.empty() ? p.height : std::min(bands[band++ % bands.size()], p.height - top);
        const int r = stream.addRows(
            {p.pixels.data() + std::size_t(top) * width, std::size_t(rows) * width}, rows);
        if (r && !result)
            result = r;
        top += rows;
    }
    return result;
}

void append(Bytes &file, std::span<const iovec> parts)
{
    for (const iovec &part : parts)
        file.insert(file.end(), static_cast<const std::uint8_t *>(part.iov_base),
                    static_cast<const std::uint8_t *>(part.iov_base) + part.iov_len);
}

Bytes encode(const Picture &p, int threads, const std::vector<int> &bands = {},
             std::vector<PngText> texts = {})
{
    Bytes file;
    PngStream stream(p.width, p.height, std::move(texts), threads,
                     [&file](std::span<const iovec> parts) {
                         append(file, parts);
                         return 0;
                     });
    EXPECT_EQ(feed(stream, p, bands), 0);
    EXPECT_EQ(stream.finish(), 0);
    return file;
}

// A PNG file's bytes: the low three bytes of each colour, red first.
Bytes rgbOf(const Picture &p)
{
    Bytes out;
    for (const TColor c : p.pixels) {
        out.push_back(std::uint8_t(c));
        out.push_back(std::uint8_t(c >> 8));
        out.push_back(std::uint8_t(c >> 16));
    }
    return out;
}

struct Decoded {
    std::string error;  // what libpng said, if it complained at all
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    Bytes rgb;
    std::vector<PngText> texts;
};

struct Reader {
    const Bytes *file;
    std::size_t at;
};

void readBytes(png_structp png, png_bytep out, png_size_t size)
{
    auto *reader = static_cast<Reader *>(png_get_io_ptr(png));
    if (size > reader->file->size() - reader->at)
        png_error(png, "the file ends early");
    std::memcpy(out, reader->file->data() + reader->at, size);
    reader->at += size;
}

void onError(png_structp png, png_const_charp message)
{
    static_cast<Decoded *>(png_get_error_ptr(png))->error += message;
    png_longjmp(png, 1);
}

// A warning is a complaint as well.
void onWarning(png_structp png, png_const_charp message)
{
    static_cast<Decoded *>(png_get_error_ptr(png))->error +=
        std::string("warning: ") + message + "; ";
}

// Everything that outlives a jump out of libpng, kept outside the function
// that jumps.
struct DecodeState {
    Reader reader;
    std::vector<png_bytep> rows;
};

void decodeInto(const Bytes &file, Decoded &d, DecodeState &s)
{
    s.reader = {&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, onError, onWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    // Every check on: a bad CRC in any chunk stops the read, as do the
    // "benign" errors (among them a wrong Adler-32 at the stream's end),
    // and the Adler-32 is checked at all.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_set_benign_errors(png, 0);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_OFF);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_read_fn(png, &s.reader, readBytes);
    png_read_info(png, info);
    png_get_IHDR(png, info, &d.width, &d.height, &d.bitDepth, &d.colorType, &d.interlace, nullptr,
                 nullptr);
    if (d.bitDepth == 8 && d.colorType == PNG_COLOR_TYPE_RGB) {
        d.rgb.resize(std::size_t(d.width) * 3 * d.height);
        s.rows.resize(d.height);
        for (png_uint_32 y = 0; y < d.height; ++y)
            s.rows[y] = d.rgb.data() + std::size_t(y) * d.width * 3;
        png_read_image(png, s.rows.data());
        png_read_end(png, info);
    }
    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    for (int i = 0; i < count; ++i)
        d.texts.push_back({texts[i].key, std::string(texts[i].text, texts[i].text_length)});
    png_destroy_read_struct(&png, &info, nullptr);
}


struct Chunk {
    std::string type;
    std::size_t offset;  // of its length field
    Bytes data;
};

std::uint32_t big32(const std::uint8_t *at)
{
    return std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 | std::uint32_t(at[2]) << 8 |
           at[3];
}

// The chunks after the signature, as far as the bytes go.
std::vector<Chunk> chunksOf(const Bytes &file)
{
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const std::size_t size = big32(&file[at]);
        if (at + 12 + size > file.size())
            break;
        chunks.push_back({std::string(file.begin() + std::ptrdiff_t(at + 4),
                                      file.begin() + std::ptrdiff_t(at + 8)),
                          at,
                          Bytes(file.begin() + std::ptrdiff_t(at + 8),
                                file.begin() + std::ptrdiff_t(at + 8 + size))});
        at += 12 + size;
    }
    return chunks;
}

// The IDAT chunks' stream inflated by zlib, which checks the Adler-32 at its
// end; zlib's result, and Z_BUF_ERROR where more than `size` bytes come.
int inflateRows(const Bytes &file, Bytes &rows, std::size_t size)
{
    Bytes stream;
    for (const Chunk &c : chunksOf(file))
        if (c.type == "IDAT")
            stream.insert(stream.end(), c.data.begin(), c.data.end());
    rows.assign(size, 0);
    uLongf inflated = size;
    const int result = uncompress(rows.data(), &inflated, stream.data(), stream.size());
    return result == Z_OK && inflated != size ? Z_BUF_ERROR : result;
}

// What libpng reads from the file with every check on, and what zlib
// finds in its stream: libpng stops once it has every row and does not
// report a wrong Adler-32 at the stream's end.
Decoded decode(const Bytes &file)
{
    Decoded d;
    DecodeState s;
    decodeInto(file, d, s);
    if (d.error.empty()) {
        Bytes rows;
        const int result = inflateRows(file, rows, (1 + 3 * std::size_t(d.width)) * d.height);
        if (result != Z_OK)
            d.error = std::string("zlib: ") + zError(result);
    }
    return d;
}

// The filter type byte of each row.
std::vector<int> filterTypes(const Bytes &file, int width, int height)
{
    const std::size_t rowBytes = 1 + 3 * std::size_t(width);
    Bytes rows;
    EXPECT_EQ(inflateRows(file, rows, rowBytes * std::size_t(height)), Z_OK);
    std::vector<int> types;
    for (int y = 0; y < height; ++y)
        types.push_back(rows[std::size_t(y) * rowBytes]);
    return types;
}

// A table row shows as its name where a case fails.
template <typename Case>
    requires requires(const Case &c) { c.name; }
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

std::string testName(std::string n)
{
    for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

// Round trip: libpng decodes the pixels that went in.

struct RoundTripCase {
    const char *name;
    Picture (*picture)();
    int threads;
    std::vector<int> bands;
};

// Pieces hold pieceRows(width) rows: 3 of them and 5 rows more make four
// pieces, the last a short one, and the bands cross their borders.
Picture severalPieces() { return mixed(1000, 3 * PngStream::pieceRows(1000) + 5); }

const RoundTripCase kRoundTrips[] = {
    {"1 x 1", [] { return mixed(1, 1); }, 1, {}},
    {"1 x 3 a row at a time", [] { return mixed(1, 3); }, 2, {1}},
    {"odd width 17 x 9", [] { return mixed(17, 9); }, 2, {4}},
    {"odd width 333 x 50", [] { return mixed(333, 50); }, 7, {3, 11}},
    {"several pieces in uneven bands", severalPieces, 2, {1, 348, 2, 700}},
    // 1.2 MB of bytes a row: more than a piece aims at, so one row each.
    {"rows wider than a piece", [] { return mixed(400000, 3); }, 2, {2, 1}},
    {"rows made for each filter", filterRows, 1, {}},
};

class PngRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(PngRoundTrip, DecodesToThePixels)
{
    const RoundTripCase &c = GetParam();
    const Picture p = c.picture();
    const Decoded d = decode(encode(p, c.threads, c.bands));
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.width, png_uint_32(p.width));
    EXPECT_EQ(d.height, png_uint_32(p.height));
    EXPECT_TRUE(d.rgb == rgbOf(p));
}

INSTANTIATE_TEST_SUITE_P(Table, PngRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const auto &info) { return testName(info.param.name); });

TEST(PngRowFilter, RowsChooseTheFilterMadeForThem)
{
    const Picture p = filterRows();
    const std::vector<int> types = filterTypes(encode(p, 1), p.width, p.height);
    ASSERT_EQ(types.size(), 6u);
    EXPECT_EQ(types[1], PngRowFilter::Up);
    EXPECT_EQ(types[2], PngRowFilter::None);
    EXPECT_EQ(types[3], PngRowFilter::Sub);
    EXPECT_EQ(types[5], PngRowFilter::Paeth);
}

// The predictor as the PNG format defines it, against the byte-wide one for
// every left, above and upper-left value; lengths of whole blocks of 16 and
// of a block and a tail.
TEST(PngRowFilter, PaethPredictorIsTheDefinition)
{
    const auto plain = [](int a, int b, int c) {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    for (const std::size_t length : {std::size_t(256), std::size_t(37)}) {
        Bytes left(length), above(length), upperLeft(length), predictions(length);
        int wrong = 0;
        for (int a = 0; a < 256; ++a)
            for (int b = 0; b < 256; ++b)
                for (int first = 0; first < 256; first += int(length)) {
                    std::fill(left.begin(), left.end(), std::uint8_t(a));
                    std::fill(above.begin(), above.end(), std::uint8_t(b));
                    for (std::size_t i = 0; i < length; ++i)
                        upperLeft[i] = std::uint8_t(first + int(i));
                    PngRowFilter::predictPaeth(left, above, upperLeft, predictions);
                    for (std::size_t i = 0; i < length; ++i)
                        if (predictions[i] != plain(a, b, upperLeft[i]) && wrong++ < 5)
                            ADD_FAILURE() << "a " << a << " b " << b << " c " << int(upperLeft[i]);
                }
        EXPECT_EQ(wrong, 0) << "length " << length;
    }
}

// A negative colour is the system colour of its low byte, as the screen and
// a BMP show it; a non-negative one is its low three bytes whatever its top
// byte holds.
TEST(PngPixels, NegativeColoursAreSystemColours)
{
    const Picture p{5, 1,
                    {TColor(0x7F123456),   // red 0x56, green 0x34, blue 0x12
                     TColor(0xFFFFFF05),   // index 5, the window: white
                     TColor(0x80000018),   // index 24, tooltips: ff ff dc
                     TColor(0xFF0000C8),   // index 200, past the table: black
                     TColor(0x80000002)}}; // index 2, captions: 30 8c c6
    const Bytes expected = {0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xDC,
                            0x00, 0x00, 0x00, 0x30, 0x8C, 0xC6};
    const Decoded d = decode(encode(p, 1));
    ASSERT_EQ(d.error, "");
    EXPECT_TRUE(d.rgb == expected);
}

// The same bytes whatever the threads and bands, on a picture of three
// pieces, the last short.

struct SameBytesCase {
    const char *name;
    int threads;
    std::vector<int> bands;
};

const SameBytesCase kSameBytes[] = {
    {"2 threads, all at once", 2, {}},
    {"7 threads, all at once", 7, {}},
    {"1 thread, a row at a time", 1, {1}},
    {"2 threads, a row at a time", 2, {1}},
    {"7 threads, uneven bands", 7, {5, 200, 17}},
    {"every core, bands of a piece and one row", 0, {175}},
};

class PngSameBytes : public testing::TestWithParam<SameBytesCase> {};

TEST_P(PngSameBytes, AsOneThreadWithAllRowsAtOnce)
{
    const Picture p = mixed(2000, 2 * PngStream::pieceRows(2000) + 31);
    const Bytes reference = encode(p, 1);
    const Bytes file = encode(p, GetParam().threads, GetParam().bands);
    EXPECT_TRUE(file == reference) << file.size() << " bytes against " << reference.size();
}

INSTANTIATE_TEST_SUITE_P(Table, PngSameBytes, testing::ValuesIn(kSameBytes),
                         [](const auto &info) { return testName(info.param.name); });

// Header and chunks.

TEST(PngHeader, SignatureIhdrAndNoOtherChunks)
{
    const Bytes file = encode(mixed(5, 4), 1);
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(file.size(), 8u);
    EXPECT_TRUE(Bytes(file.begin(), file.begin() + 8) == signature);
    const std::vector<Chunk> chunks = chunksOf(file);
    ASSERT_GE(chunks.size(), 3u);
    // Width 5, height 4, 8 bits, colour type 2 (RGB), deflate, the five
    // filters, not interlaced.
    const Bytes ihdr = {0, 0, 0, 5, 0, 0, 0, 4, 8, 2, 0, 0, 0};
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_TRUE(chunks.front().data == ihdr);
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.empty());
    EXPECT_EQ(chunks.back().offset + 12, file.size());
    // No gamma, colour space, profile, resolution or time: viewers show the
    // values as stored, and the file never changes with the clock.
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i)
        EXPECT_EQ(chunks[i].type, "IDAT");
}

// The header goes out with the first rows; a picture of the largest height
// is declared whole, and dropping it then does not wait for its rows.
TEST(PngHeader, LargestHeight)
{
    Bytes file;
    {
        PngStream stream(1, 0x7FFFFFFF, {}, 2, [&file](std::span<const iovec> parts) {
            append(file, parts);
            return 0;
        });
        const TColor row[1] = {rgb(1, 2, 3)};
        ASSERT_EQ(stream.addRows(row, 1), 0);
        ASSERT_EQ(stream.finish(), EINVAL);
    }
    const std::vector<Chunk> chunks = chunksOf(file);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_TRUE(chunks[0].data == (Bytes{0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 8, 2, 0, 0, 0}));
}

// Nothing is held for the rows of a picture before they come: a picture
// of the largest width (8 GiB of colours a row) starts, and ends unfinished.
TEST(PngHeader, LargestWidthHoldsNothingBeforeItsRows)
{
    int calls = 0;
    PngStream stream(0x7FFFFFFF, 1, {}, 2, [&calls](std::span<const iovec>) { return ++calls, 0; });
    EXPECT_EQ(stream.finish(), EINVAL);
    EXPECT_EQ(calls, 0);
}

struct RefusedCase {
    const char *name;
    int width, height, threads;
};

const RefusedCase kRefused[] = {
    {"zero width", 0, 1, 1},
    {"zero height", 1, 0, 1},
    {"negative width", -3, 5, 1},
    {"negative thread count", 4, 4, -1},
};

class PngRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(PngRefused, Throws)
{
    const RefusedCase &c = GetParam();
    EXPECT_THROW(
        PngStream(c.width, c.height, {}, c.threads, [](std::span<const iovec>) { return 0; }),
        std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Table, PngRefused, testing::ValuesIn(kRefused),
                         [](const auto &info) { return testName(info.param.name); });

// Texts.

TEST(PngTexts, ComeBeforeTheRowsInOrderAndReadBack)
{
    const std::vector<PngText> texts = {
        {"Title", "Mandelbrot"},
        {"Comment", "x = -0.5\ny = 0"},
        {"Author", "Latin-1 \xE9t\xE9"},
        {"Software", ""},
    };
    const Bytes file = encode(mixed(9, 7), 2, {}, texts);
    const std::vector<Chunk> chunks = chunksOf(file);
    ASSERT_GE(chunks.size(), 1 + texts.size() + 2);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(chunks[1 + i].type, "tEXt");
        // Keyword, a NUL, the text.
        Bytes data(texts[i].keyword.begin(), texts[i].keyword.end());
        data.push_back(0);
        data.insert(data.end(), texts[i].text.begin(), texts[i].text.end());
        EXPECT_TRUE(chunks[1 + i].data == data) << i;
    }
    EXPECT_EQ(chunks[1 + texts.size()].type, "IDAT");

    const Decoded d = decode(file);
    ASSERT_EQ(d.error, "");
    ASSERT_EQ(d.texts.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(d.texts[i].keyword, texts[i].keyword);
        EXPECT_EQ(d.texts[i].text, texts[i].text);
    }
}

struct TextCase {
    const char *name;
    std::string keyword, text;
    bool accepted;
};

const TextCase kTexts[] = {
    {"79 characters", std::string(79, 'k'), "", true},
    {"inner single spaces", "Creation Time of Day", "text", true},
    {"Latin-1 letters from 161", "\xA1\xFF", "\x01 \xFF\n", true},
    {"empty keyword", "", "text", false},
    {"80 characters", std::string(80, 'k'), "text", false},
    {"leading space", " Title", "text", false},
    {"trailing space", "Title ", "text", false},
    {"double space", "Two  Spaces", "text", false},
    {"line feed in the keyword", "Ti\ntle", "text", false},
    {"DEL in the keyword", "Ti\x7Ftle", "text", false},
    {"no-break space 160 in the keyword", "Ti\xA0tle", "text", false},
    {"NUL in the keyword", std::string("Ti\0tle", 6), "text", false},
    {"NUL in the text", "Title", std::string("a\0b", 3), false},
};

class PngTextRule : public testing::TestWithParam<TextCase> {};

TEST_P(PngTextRule, AcceptedOrThrows)
{
    const TextCase &c = GetParam();
    const auto make = [&] {
        PngStream(3, 3, {{"Title", "fine"}, {c.keyword, c.text}}, 1,
                  [](std::span<const iovec>) { return 0; });
    };
    if (c.accepted) {
        EXPECT_NO_THROW(make());
    } else {
        EXPECT_THROW(make(), std::invalid_argument);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PngTextRule, testing::ValuesIn(kTexts),
                         [](const auto &info) { return testName(info.param.name); });

// The checks are on: the round trips' clean reads mean something.

struct CorruptionCase {
    const char *name;
    void (*corrupt)(Bytes &file);
};

void flipLastCrcByteOf(Bytes &file, const std::string &type)
{
    for (const Chunk &c : chunksOf(file))
        if (c.type == type) {
            file[c.offset + 8 + c.data.size() + 3] ^= 1;
            return;
        }
}

const CorruptionCase kCorruptions[] = {
    {"IHDR CRC", [](Bytes &f) { flipLastCrcByteOf(f, "IHDR"); }},
    {"tEXt CRC", [](Bytes &f) { flipLastCrcByteOf(f, "tEXt"); }},
    {"IDAT CRC", [](Bytes &f) { flipLastCrcByteOf(f, "IDAT"); }},
    // The last four bytes of the last IDAT, with its CRC made right again,
    // so that only the Adler-32 is wrong.
    {"Adler-32",
     [](Bytes &f) {
         const std::vector<Chunk> chunks = chunksOf(f);
         const Chunk &last = chunks[chunks.size() - 2];
         const std::size_t data = last.offset + 8;
         f[data + last.data.size() - 1] ^= 1;
         const uLong crc = crc32(0, &f[last.offset + 4], uInt(4 + last.data.size()));
         for (int i = 0; i < 4; ++i)
             f[data + last.data.size() + std::size_t(i)] = std::uint8_t(crc >> (24 - 8 * i));
     }},
};

class PngChecks : public testing::TestWithParam<CorruptionCase> {};

TEST_P(PngChecks, CatchTheCorruption)
{
    Bytes file = encode(mixed(40, 30), 1, {}, {{"Title", "checked"}});
    ASSERT_EQ(decode(file).error, "");
    GetParam().corrupt(file);
    EXPECT_NE(decode(file).error, "");
}

INSTANTIATE_TEST_SUITE_P(Table, PngChecks, testing::ValuesIn(kCorruptions),
                         [](const auto &info) { return testName(info.param.name); });

// Rows out of place are refused without writing, and the stream goes on.

TEST(PngRows, OutOfPlaceAreRefused)
{
    const Picture p = mixed(6, 5);
    Bytes file;
    PngStream stream(p.width, p.height, {}, 2, [&file](std::span<const iovec> parts) {
        append(file, parts);
        return 0;
    });
    const std::span<const TColor> all = p.pixels;
    EXPECT_EQ(stream.addRows(all.first(11), 2), EINVAL);  // not 2 whole rows
    EXPECT_EQ(stream.addRows(all, 4), EINVAL);            // 5 rows' colours for 4
    EXPECT_EQ(stream.addRows(all.first(6), -1), EINVAL);
    EXPECT_TRUE(file.empty());
    ASSERT_EQ(stream.addRows(all.first(18), 3), 0);
    EXPECT_EQ(stream.finish(), EINVAL);                   // 2 rows missing
    EXPECT_EQ(stream.addRows(all.subspan(18), 3), EINVAL);  // 1 row past the end
    ASSERT_EQ(stream.addRows(all.subspan(18), 2), 0);
    ASSERT_EQ(stream.finish(), 0);
    const Decoded d = decode(file);
    ASSERT_EQ(d.error, "");
    EXPECT_TRUE(d.rgb == rgbOf(p));
}

// A failed write: the errno comes back from then on, nothing more is
// written, and what was written is the start of the good file. With one
// thread a stream holds 3 pieces; the picture has 5, so handing rows over
// waits for earlier pieces to be written, a failed one among them.

class PngWriteFailure : public testing::TestWithParam<int> {};

TEST_P(PngWriteFailure, StopsTheStream)
{
    const int failing = GetParam();
    const Picture p = mixed(2000, 4 * PngStream::pieceRows(2000) + 31);
    int goodCalls = 0;
    Bytes good;
    {
        PngStream stream(p.width, p.height, {}, 1, [&](std::span<const iovec> parts) {
            ++goodCalls;
            append(good, parts);
            return 0;
        });
        ASSERT_EQ(feed(stream, p, {50}), 0);
        ASSERT_EQ(stream.finish(), 0);
    }
    ASSERT_LE(failing, goodCalls);

    int calls = 0;
    Bytes file;
    PngStream stream(p.width, p.height, {}, 1, [&](std::span<const iovec> parts) {
        if (++calls == failing)
            return ENOSPC;
        append(file, parts);
        return 0;
    });
    const std::size_t width = std::size_t(p.width);
    bool failed = false;
    for (int top = 0; top < p.height; top += 50) {
        const int rows = std::min(50, p.height - top);
        const int result = stream.addRows(
            {p.pixels.data() + std::size_t(top) * width, std::size_t(rows) * width}, rows);
        if (failed) {
            EXPECT_EQ(result, ENOSPC) << "rows from " << top;
        } else if (result != ENOSPC) {
            EXPECT_EQ(result, 0);
        }
        failed = failed || result == ENOSPC;
    }
    EXPECT_EQ(stream.finish(), ENOSPC);
    EXPECT_EQ(stream.finish(), ENOSPC);
    EXPECT_EQ(calls, failing);
    ASSERT_LE(file.size(), good.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), good.begin()));
}

// Calls: the header, then pieces in order.
INSTANTIATE_TEST_SUITE_P(Table, PngWriteFailure, testing::Values(1, 2, 4, 6),
                         [](const auto &info) { return "call_" + std::to_string(info.param); });

// Dropped part-way: the threads stop without writing and without waiting
// for the pieces they hold (under the sanitizers, with nothing left behind).
// Ten pieces are more than 7 threads hold at once, so handing all rows over
// waits for the first pieces to be written: the failing second call (the
// first piece) comes inside addRows.

struct DroppedCase {
    const char *name;
    int rows;          // handed over before the stream is dropped
    int failingCall;   // 0: none
    bool writeThrows;
};

const DroppedCase kDropped[] = {
    {"before any row", 0, 0, false},
    {"with pieces being encoded", 1000, 0, false},
    {"all rows, not finished", -1, 0, false},
    {"after a failed write", -1, 2, false},
    {"after a write that threw", -1, 2, true},
};

class PngDropped : public testing::TestWithParam<DroppedCase> {};

TEST_P(PngDropped, WritesNothingMore)
{
    const DroppedCase &c = GetParam();
    const Picture p = mixed(1000, 10 * PngStream::pieceRows(1000));
    const int rows = c.rows < 0 ? p.height : c.rows;
    int calls = 0;
    int callsBeforeDrop = 0;
    {
        PngStream stream(p.width, p.height, {}, 7, [&](std::span<const iovec>) {
            if (++calls == c.failingCall) {
                if (c.writeThrows)
                    throw std::runtime_error("write");
                return EIO;
            }
            return 0;
        });
        const std::span<const TColor> some =
            std::span<const TColor>(p.pixels).first(std::size_t(rows) * 1000);
        if (c.writeThrows) {
            EXPECT_THROW(stream.addRows(some, rows), std::runtime_error);
        } else {
            EXPECT_EQ(stream.addRows(some, rows), c.failingCall ? EIO : 0);
        }
        callsBeforeDrop = calls;
    }
    EXPECT_EQ(calls, callsBeforeDrop);
    EXPECT_EQ(calls > 0, rows > 0);
}

INSTANTIATE_TEST_SUITE_P(Table, PngDropped, testing::ValuesIn(kDropped),
                         [](const auto &info) { return testName(info.param.name); });

} // namespace
