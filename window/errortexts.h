#pragma once

#include <QByteArray>
#include <QString>

class FloatingPointError;
class SaveError;
struct ViewReading;

// What the error box says, in the interface's words.

// A failed save: the failure's own line, then on a second line why, where
// that is a reason the user can act on.
QString saveFailureText(const SaveError &error);
// Its first line alone: the failure as the platform's own error names it.
QString saveFailureLine(const SaveError &error);
// A render or a view command that overflowed or had no valid result.
QString floatingPointText(const FloatingPointError &error);
QString outOfMemoryText();
// A picture whose view cannot be opened: the file, named by the bytes the
// system has for it, then on a second line why.
QString viewReadingText(const QByteArray &path, const ViewReading &reading);
