#pragma once

#include <QByteArray>
#include <QString>

// The language of the command line's texts, as the user's locale settings
// name it: the first of LC_ALL, LC_MESSAGES and LANG that is set and not
// empty. Japanese for "ja" and "ja_*", English for anything else.
enum class Language { English, Japanese };
Language messageLanguage();

// A text in both languages, English first.
struct MessageText {
    const char *english;
    const char *japanese;
};

// The text in the user's language.
QString translated(const MessageText &text);

// One of the program's messages: its name, then the message.
QString messageLine(const QString &message);

// The system's words for an errno value in the user's language, so that a
// line never mixes two: English from the C locale whatever the system's
// language, Japanese from the program's own table (the system may have no
// Japanese catalogue), and for a value the table lacks, its number and
// symbolic name.
QString systemErrorText(int systemError);
