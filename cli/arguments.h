#pragma once

#include "pictureformat.h"
#include "render.h"
#include "viewparameters.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A picture to render and write, as the arguments describe it.
struct BatchRender {
    // The bytes of argv; "-" is standard output.
    QByteArray path;
    PictureFormat format = PictureFormat::Bmp;
    bool showProgress = false;
    ViewParameters params;
    RenderSwitches switches;
    // A zoom sequence of this many frames from the view's w to toW, the
    // path a pattern with the frame's number; 0 for one picture.
    int frames = 0;
    double toW = 0;

    bool writesToStandardOutput() const { return path == "-"; }
};

// What the program's arguments ask for.
struct Request {
    enum Kind { Window, Help, Version, Render };
    Kind kind = Window;
    BatchRender render;  // for Render
    // For Window: a picture whose view it opens, the bytes of argv; the
    // window reads it, so that what is wrong with it shows in its error box.
    std::optional<QByteArray> viewFile;
};

// One line naming what was wrong with the arguments; nothing has been
// written.
struct Refusal {
    QString message;
};

// Reads and checks the arguments before any window system is touched.
// Throws Refusal.
Request parseArguments(int argc, char *argv[]);
