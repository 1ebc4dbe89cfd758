#pragma once

#include "windowdescription.h"

#include <QString>
#include <QWidget>

#include <cstring>

// A control of the main window as a user finds it: by the name the window's
// description gives it. A name the description lacks, or a control of
// another type, stops the test at once.
template<typename T>
T *control(QWidget &window, const char *name)
{
    bool described = false;
    for (const ControlSpec &spec : mainWindowControls())
        described = described || std::strcmp(spec.name, name) == 0;
    T *found = described ? window.findChild<T *>(QString::fromLatin1(name)) : nullptr;
    if (!found)
        qFatal("the main window has no control %s of that type", name);
    return found;
}
