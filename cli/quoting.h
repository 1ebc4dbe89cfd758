#pragma once

#include <QString>

// An argument (bytes held one to a character) as GNU coreutils shows a
// name in a message: in single quotes, printable text as it is, and every
// control character, invalid UTF-8 byte or other unprintable character in
// the shell's $'...' form, so that a message is one line, cannot drive the
// terminal and can be pasted back into a shell.
QString quoted(const QString &argument);
