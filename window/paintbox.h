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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage pixels_;
};
