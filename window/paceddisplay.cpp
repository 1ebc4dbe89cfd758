#include "paceddisplay.h"

#include "keptimage.h"
#include "keptpicture.h"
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

void PacedDisplay::beginRender(bool keep)
{
    forgetPixelAddresses();
    keep_ = keep;
    c_.keptImage->setVisible(keep);
    c_.keyboard->disableWithoutMovingFocus(c_.drawButton);
    c_.drawButton->repaint();
    // The bar would repaint itself, and with it the whole window, at every
    // step; it is shown with the picture instead.
    c_.progressBar->setUpdatesEnabled(false);
    setBarPosition(0);
    rendering_ = true;
    lastFrame_ = clock_();
}

void PacedDisplay::endRender()
{
    forgetPixelAddresses();
    rendering_ = false;
    c_.drawButton->setEnabled(true);
    present(c_.drawButton);
    heldInput_.release();
}

void PacedDisplay::plotColumn(int x, int top, std::span<const TColor> colors)
{
    if (colors.empty())
        return;
    const int bottom = top + int(colors.size()) - 1;
    if (!paintBits_) [[unlikely]] {
        QImage &image = c_.paintBox->pixelsForWriting();
        paintBits_ = reinterpret_cast<QRgb *>(image.bits());
        paintStride_ = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    }
    QRgb *pixel = paintBits_ + top * paintStride_ + x;
    for (const TColor color : colors) {
        *pixel = screenColor(color);
        pixel += paintStride_;
    }
    paintChanged_.add(x, top);
    paintChanged_.add(x, bottom);

    if (!keep_)
        return;
    if (!kept_) [[unlikely]] {
        const bool created = !c_.keptImage->hasPicture();
        kept_ = &c_.keptImage->pictureForWriting();
        // A picture created now is new everywhere, white where not drawn.
        if (created) {
            keptChanged_.add(0, 0);
            keptChanged_.add(kept_->width() - 1, kept_->height() - 1);
        }
    }
    kept_->plotColumn(x, top, colors);
    keptChanged_.add(x, top);
    keptChanged_.add(x, bottom);
}

void PacedDisplay::progress(int done, int total)
{
    forgetPixelAddresses();
    // The bar counts as it always has: one step a column from 0 to a
    // maximum one short of the columns, so that the last column finds it
    // full already.
    c_.progressBar->setMaximum(total - 1);
    setBarPosition(done);
}

void PacedDisplay::show()
{
    if (!rendering_ || clock_() - lastFrame_ >= kFrame)
        present(nullptr);
}

void PacedDisplay::setBarPosition(int position)
{
    QProgressBar *bar = c_.progressBar;
    bar->setValue(std::clamp(position, bar->minimum(), bar->maximum()));
    progressChanged_ = true;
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
        QCoreApplication::instance()->installEventFilter(&heldInput_);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QCoreApplication::instance()->removeEventFilter(&heldInput_);
        forgetPixelAddresses();
        c_.progressBar->setUpdatesEnabled(false);
    }
    lastFrame_ = clock_();
}

bool PacedDisplay::HeldInput::eventFilter(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        held_.emplace_back(receiver, event->clone());
        return true;
    default:
        return false;
    }
}

// Posted, so that they arrive after the command now running, as the window
// system's queued input does.
void PacedDisplay::HeldInput::release()
{
    for (auto &[receiver, event] : held_) {
        if (receiver)
            QCoreApplication::postEvent(receiver, event.release());
    }
    held_.clear();
}
