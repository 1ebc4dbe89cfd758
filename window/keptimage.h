#pragma once

#include "keptpicture.h"

#include <QWidget>

// keptImage: shows the kept picture, 200 x 200, created white the first time a
// render draws into it and never cleared.
class KeptImage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPictureSize = 200;

    explicit KeptImage(QWidget *parent = nullptr);

    // For writing pixels in place, created on first use; the writer marks
    // what it changed for repainting.
    KeptPicture &pictureForWriting();
    bool hasPicture() const { return !picture_.isNull(); }
    const QImage &picture() const { return picture_.image(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    KeptPicture picture_;
};
