#pragma once

#include "language.h"
#include "quoting.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <exception>

// The command line's exit status: done, a floating-point error in the
// render, or a bad argument, too little memory or output that cannot be
// written.
inline constexpr int kDone = 0;
inline constexpr int kRenderFailed = 1;
inline constexpr int kRefused = 2;

// The line and its end, in the locale's encoding.
void printLine(std::FILE *stream, const QString &line);

// ": reason" from the system in the user's language, or nothing where it
// gave none.
QString reasonText(int systemError);
QByteArray cannotWriteStandardOutput(int systemError);
QByteArray notEnoughMemory(int width, int height);

class FloatingPointError;
class SaveError;
// The render's error, as the window's error box says it.
QByteArray renderFailure(const FloatingPointError &error);
// Why the picture of width x height could not be saved under the name
// (quoted).
QByteArray saveFailure(const SaveError &error, const QString &name, int width, int height);
// The line and exit status for what rendering and saving the picture of
// width x height under the name (quoted) threw: a floating-point error, a
// save's error, or a lack of memory (also a thread that could not start).
// Anything else is thrown on.
struct Failure {
    QByteArray line;
    int exitCode;
};
Failure failureOf(std::exception_ptr error, const QString &name, int width, int height);
// The line for a file given to '--render'.
QByteArray renderFileLine(const MessageText &text, const QString &name);
