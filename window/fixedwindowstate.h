#pragma once

class QWidget;

// Keeps a fixed-size window at its size and in the normal state under
// Wayland, where a maximised or full-screen state it asks for (from the
// title bar Qt draws) is granted by some compositors: the window goes
// through it for one frame and returns at once. Elsewhere it does nothing;
// an X11 window manager keeps a fixed-size window's size itself.
void keepNormalState(QWidget &window);
