/*
 * Picks the row encoder for a picture format and gives the file size where the format allows it.
 * The PNG encoder wraps PngStream in the RowEncoder interface and turns each PictureText into a
 * PngText.
 */
#include "rowencoder.h"

#include "bmpencoder.h"
#include "pngstream.h"

#include <vector>

namespace {

// PNG rows from the top, in the colours the screen and a BMP show.
class PngEncoder : public RowEncoder {
public:
    PngEncoder(int width, int height, std::vector<PictureText> texts, int threads, Write write)
        : stream_(width, height, pngTexts(texts), threads, std::move(write))
    {
    }

    // PngStream takes rows strictly from the top, so PNG bands come top band first.
    bool bottomBandFirst() const override { return false; }
    // top is unused: PngStream places rows by counting how many came before.
    int addRows(int, int rows, std::span<const TColor> pixels) override
    {
        return stream_.addRows(pixels, rows);
    }
    int finish() override { return stream_.finish(); }

private:
    static std::vector<PngText> pngTexts(const std::vector<PictureText> &texts)
    {
        std::vector<PngText> chunks;
        for (const PictureText &text : texts)
            chunks.push_back({text.keyword, text.text});
        return chunks;
    }

    PngStream stream_;
};

} // namespace

std::unique_ptr<RowEncoder> makeRowEncoder(PictureFormat format, int width, int height,
                                           std::vector<PictureText> texts, int threads,
                                           RowEncoder::Write write)
{
    switch (format) {
    case PictureFormat::Bmp:
        return std::make_unique<BmpEncoder>(width, height, std::move(write));
    case PictureFormat::Png:
        return std::make_unique<PngEncoder>(width, height, std::move(texts), threads,
                                            std::move(write));
    }
    // Reached only for a value outside the listed formats.
    return nullptr;
}

qint64 encodedFileSize(PictureFormat format, qint64 width, qint64 height)
{
    switch (format) {
    case PictureFormat::Bmp:
        return Bmp::fileSize(width, height);
    case PictureFormat::Png:
        // The compressed size depends on the pixels, so a PNG's length is never known ahead.
        return -1;
    }
    return -1;
}
