#pragma once

#include <QImage>
#include <QWidget>

// The live drawing surface. It keeps what the latest renders drew, so the
// picture survives being covered; until the first render it is transparent.
class PaintBox : public QWidget {
    Q_OBJECT

public:
    explicit PaintBox(QWidget *parent = nullptr);

    // For writing opaque pixels in place; the writer repaints what it changed.
    QImage &pixelsForWriting() { return pixels_; }
    const QImage &pixels() const { return pixels_; }

    // Shows the picture moved by this much, as a preview while it is
    // dragged; what it leaves bare is the window's colour.
    void setOffset(QPoint offset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage pixels_;
    QPoint offset_;
};
