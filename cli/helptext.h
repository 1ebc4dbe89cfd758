#pragma once

#include <QString>

// What --help and --version print, in the user's language; the manual
// pages are made from the two.
const char *helpText();
// The modes as --mode names them, in the user's language: "mandelbrot,
// julia or exponential".
QString modeNameList();
QString versionText();
