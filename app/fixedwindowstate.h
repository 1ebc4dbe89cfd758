#pragma once

class QWidget;

// Keeps a fixed-size window in the normal state: a maximised or full-screen
// state that reaches it (from a title bar's button or double click, a key
// of the desktop's) is turned back at once.
void keepNormalState(QWidget &window);
