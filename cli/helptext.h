#pragma once

#include <QString>

// What --help and --version print, in the user's language; the manual
// pages are made from the two.
const char *helpText();
QString versionText();
