#pragma once

#include "tcolor.h"

#include <QImage>

#include <span>

// The kept picture: screen colours, white until drawn. Its
// pixels are stored as a BMP file holds them (blue, green, red; rows of a
// multiple of four bytes), so that the window and the command line keep it
// alike and a file is written straight from it.
class KeptPicture {
public:
    KeptPicture() = default;
    // Null when the memory for it could not be had.
    KeptPicture(int width, int height);
    KeptPicture(KeptPicture &&) = default;
    KeptPicture &operator=(KeptPicture &&) = default;
    KeptPicture(const KeptPicture &) = delete;
    KeptPicture &operator=(const KeptPicture &) = delete;

    bool isNull() const { return image_.isNull(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    // Pixels (x, top) ... (x, top + colors.size() - 1), inside the picture.
    void plotColumn(int x, int top, std::span<const TColor> colors);
    // Whole columns left ... left + columns.size() / height() - 1, one after
    // the other in `columns`; written a row at a time, which in a large
    // picture costs far less than a column at a time.
    void plotColumns(int left, std::span<const TColor> columns);

    // For painting and saving; it stays valid while the picture lives.
    const QImage &image() const { return image_; }

private:
    QImage image_;
    uchar *bits_ = nullptr;
    qsizetype stride_ = 0;
};
