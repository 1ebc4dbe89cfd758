#pragma once

#include "keptpicture.h"

#include <QWidget>

// Shows the kept picture, as large as the window's picture, created white
// the first time a render draws into it and never cleared.
class KeptImage : public QWidget {
    Q_OBJECT

public:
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
