#pragma once

#include <QString>

// What --help and --version print; the manual page is made from the two.
const char *helpText();
// The modes as --mode names them: "mandelbrot, julia or exponential".
QString modeNameList();
QString versionText();
