#include "messages.h"

#include "messagetexts.h"

#include <QList>

#include <algorithm>

void printLine(std::FILE *stream, const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
}

QString reasonText(int systemError)
{
    return systemError != 0 ? QStringLiteral(": ") + systemErrorText(systemError) : QString();
}

QByteArray cannotWriteStandardOutput(int systemError)
{
    return (messageLine(translated(Texts::kCannotWriteStandardOutput).arg(reasonText(systemError)))
            + QLatin1Char('\n'))
        .toUtf8();
}

QByteArray notEnoughMemory(int width, int height)
{
    return (messageLine(translated(Texts::kNotEnoughMemory).arg(width).arg(height))
            + QLatin1Char('\n'))
        .toUtf8();
}
