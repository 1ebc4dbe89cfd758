#include "rowencoder.h"

#include "bmpencoder.h"
#include "pngstream.h"
#include "screencolor.h"

#include <vector>

namespace {

// PNG rows in the colours the screen and a BMP show: a TColor that names a
// system colour is given that colour's value first.
class PngEncoder : public RowEncoder {
public:
    PngEncoder(int width, int height, std::vector<PictureText> texts, int threads, Write write)
        : stream_(width, height, pngTexts(texts), threads, std::move(write))
    {
    }

    bool bottomBandFirst() const override { return false; }
    int addRows(int, int rows, std::span<const TColor> pixels) override
    {
        shown_.resize(pixels.size());
        for (std::size_t n = 0; n < pixels.size(); ++n) {
            const QRgb rgb = screenColor(pixels[n]);
            shown_[n] = TColor(qRed(rgb) | qGreen(rgb) << 8 | qBlue(rgb) << 16);
        }
        return stream_.addRows(shown_, rows);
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
    std::vector<TColor> shown_;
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
    return nullptr;
}

qint64 encodedFileSize(PictureFormat format, qint64 width, qint64 height)
{
    switch (format) {
    case PictureFormat::Bmp:
        return Bmp::fileSize(width, height);
    case PictureFormat::Png:
        return -1;
    }
    return -1;
}
