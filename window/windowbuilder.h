#pragma once

#include <QHash>
#include <QList>
#include <QString>

class QWidget;

// The main window made from its description: caption, size, place and every
// control. The program's window and any window that must match it (a
// reference to measure against) are built by this one function.
struct BuiltWindow {
    // Each control by its name, the window itself as "mainWindow".
    QHash<QString, QWidget *> byName;
    // Every control with a place in the tab order, tab stop or not: the
    // window's own controls and panels by their place, each panel's
    // controls by theirs in the panel's place.
    QList<QWidget *> tabOrder;
};

BuiltWindow buildMainWindow(QWidget &window);
