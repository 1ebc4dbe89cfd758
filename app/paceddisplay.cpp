#include "paceddisplay.h"

#include "kernelvariant.h"
#include "keptimage.h"
#include "keyboard.h"
#include "paintbox.h"
#include "screencolor.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

PacedDisplay::PacedDisplay(const Controls &controls)
    : c_(controls),
      clock_([] { return std::chrono::steady_clock::now().time_since_epoch(); })
{
}

void PacedDisplay::setPaintBoxPixel(int x, int y, TColor color)
{
    if (!paintBits_) [[unlikely]] {
        QImage &image = c_.paintBox->pixelsForWriting();
        paintBits_ = reinterpret_cast<QRgb *>(image.bits());
        paintStride_ = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    }
    paintBits_[y * paintStride_ + x] = screenColor(color);
    paintChanged_.add(x, y);
}

void PacedDisplay::setKeptPixel(int x, int y, TColor color)
{
    if (!keptBits_) [[unlikely]] {
        const bool created = !c_.keptImage->hasPicture();
        QImage &image = c_.keptImage->pictureForWriting();
        // A picture created now is new everywhere, white where not drawn.
        if (created) {
            keptChanged_.add(0, 0);
            keptChanged_.add(image.width() - 1, image.height() - 1);
        }
        keptBits_ = image.bits();
        keptStride_ = image.bytesPerLine();
    }
    // 24-bit red, green, blue in memory order.
    const QRgb rgb = screenColor(color);
    uchar *p = keptBits_ + y * keptStride_ + 3 * x;
    p[0] = uchar(qRed(rgb));
    p[1] = uchar(qGreen(rgb));
    p[2] = uchar(qBlue(rgb));
    keptChanged_.add(x, y);
}

void PacedDisplay::setKeptPictureVisible(bool visible)
{
    forgetPixelAddresses();
    c_.keptImage->setVisible(visible);
}

void PacedDisplay::setDrawEnabled(bool enabled)
{
    forgetPixelAddresses();
    if (enabled) {
        // The end of a render, or of one stopped by an error: everything
        // drawn so far goes to the screen together with the enabled button.
        rendering_ = false;
        c_.drawButton->setEnabled(true);
        present(c_.drawButton);
        return;
    }
    c_.keyboard->disableWithoutMovingFocus(c_.drawButton);
    c_.drawButton->repaint();
    // The bar would repaint itself, and with it the whole window, at every
    // step; it is shown with the picture instead.
    c_.progressBar->setUpdatesEnabled(false);
    rendering_ = true;
    clearUpperVectorState();
    lastFrame_ = clock_();
}

void PacedDisplay::setSaveEnabled(bool enabled)
{
    forgetPixelAddresses();
    c_.saveButton->setEnabled(enabled);
}

void PacedDisplay::setProgressMaximum(int maximum)
{
    forgetPixelAddresses();
    c_.progressBar->setMaximum(maximum);
    progressChanged_ = true;
}

void PacedDisplay::setProgressPosition(int position)
{
    forgetPixelAddresses();
    // A position past the end shows a full bar, as the last column asks.
    QProgressBar *bar = c_.progressBar;
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    progressChanged_ = true;
}

int PacedDisplay::progressPosition() const
{
    return c_.progressBar->value();
}

void PacedDisplay::flush()
{
    if (!rendering_ || clock_() - lastFrame_ >= kFrame)
        present(nullptr);
}

// Marks what changed and paints it in one synchronous pass, through
// syncThrough or else the bar: a repaint of any widget repaints every dirty
// part of the window and hands it to the display.
void PacedDisplay::present(QWidget *syncThrough)
{
    forgetPixelAddresses();
    const bool changed =
        !keptChanged_.isEmpty() || !paintChanged_.isEmpty() || progressChanged_;
    if (!keptChanged_.isEmpty())
        c_.keptImage->update(keptChanged_.rect());
    if (!paintChanged_.isEmpty())
        c_.paintBox->update(paintChanged_.rect());
    keptChanged_ = {};
    paintChanged_ = {};
    progressChanged_ = false;
    c_.progressBar->setUpdatesEnabled(true);  // marks the whole bar if it was off
    if (syncThrough)
        syncThrough->repaint();
    else if (changed)
        c_.progressBar->repaint();
    if (rendering_) {
        // What the window system asks of the window (a compositor's
        // configure, an expose, a state change and the window's answer) is
        // handled here, once a frame; the user's input waits for the end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        forgetPixelAddresses();
        c_.progressBar->setUpdatesEnabled(false);
        // The render's arithmetic comes next.
        clearUpperVectorState();
    }
    lastFrame_ = clock_();
}
