#pragma once

#include <QString>

// What --help and --version print; the manual page is made from the two.
const char *helpText();
QString versionText();
