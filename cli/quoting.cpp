#include "quoting.h"

#include <QList>

#include <algorithm>

namespace {

// Characters that mean the same inside "..." as inside '...' in a shell,
// as GNU's quoting counts them when choosing "it's" over 'it'\''s'.
bool plainInDoubleQuotes(char c, qsizetype at, qsizetype length)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case ' ': case '\'': case '%': case '+': case ',': case '-': case '.': case '/':
    case ':': case ']': case '_': case '@':
        return true;
    case '#': case '~':
        return at == 0;
    case '{': case '}':
        return length == 1;
    default:
        return false;
    }
}

// A character that shows as itself and stays on its line: not a control,
// not a line or paragraph separator (U+2028, U+2029), and not a format
// control (the bidirectional marks and embeddings, U+200B ... U+FEFF) that
// could reorder or hide what follows.
bool shownAsItIs(char32_t code)
{
    if (!QChar::isPrint(code))
        return false;
    switch (QChar::category(code)) {
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Format:
        return false;
    default:
        return true;
    }
}

} // namespace

QString quoted(const QString &argument)
{
    const QByteArray bytes = argument.toLatin1();
    QByteArray out("'");
    bool escaping = false;  // inside a $'...' part
    bool apostrophe = false;
    bool plain = true;      // could be shown in double quotes instead
    qsizetype at = 0;
    while (at < bytes.size()) {
        const uchar c = uchar(bytes[at]);
        // One whole character: its UTF-8 length, 0 when the bytes are none.
        int length = 1;
        char32_t code = c;
        if (c >= 0x80) {
            length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
            if (length != 0 && at + length <= bytes.size()) {
                // Valid when it decodes to one character that encodes back.
                const QByteArray sequence = bytes.mid(at, length);
                const QString decoded = QString::fromUtf8(sequence);
                const auto points = decoded.toUcs4();
                code = points.size() == 1 && decoded.toUtf8() == sequence ? points[0] : 0;
                if (code == 0)
                    length = 0;
            } else {
                length = 0;
            }
        }
        const bool printable = length != 0 && code >= 0x20 && code != 0x7F
                               && (code < 0x80 || shownAsItIs(code));
        if (printable) {
            if (code == '\'') {
                out += "'\\''";  // also ends a $'...' part
                apostrophe = true;
            } else {
                if (escaping)
                    out += "''";
                out += bytes.mid(at, length);
            }
            escaping = false;
            plain = plain && (code >= 0x80 || plainInDoubleQuotes(char(code), at, bytes.size()));
            at += length;
            continue;
        }
        if (!escaping) {
            out += "'$'";
            escaping = true;
        }
        plain = false;
        char letter = 0;
        switch (c) {
        case '\a': letter = 'a'; break;
        case '\b': letter = 'b'; break;
        case '\f': letter = 'f'; break;
        case '\n': letter = 'n'; break;
        case '\r': letter = 'r'; break;
        case '\t': letter = 't'; break;
        case '\v': letter = 'v'; break;
        default: break;
        }
        if (letter != 0) {
            out += '\\';
            out += letter;
            at += 1;
            continue;
        }
        // Octal, byte by byte, for the whole character that cannot be shown.
        for (int n = 0; n < std::max(length, 1); ++n) {
            const uchar byte = uchar(bytes[at + n]);
            out += '\\';
            out += char('0' + (byte >> 6));
            out += char('0' + ((byte >> 3) & 7));
            out += char('0' + (byte & 7));
        }
        at += std::max(length, 1);
    }
    out += '\'';
    // An apostrophe in an otherwise plain name reads better in double quotes.
    if (apostrophe && plain)
        return QLatin1Char('"') + QString::fromUtf8(bytes) + QLatin1Char('"');
    return QString::fromUtf8(out);
}
