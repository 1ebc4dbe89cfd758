/*
 * Formats the command line's error lines and turns what a render or a save throws into a line and
 * an exit status. Most lines are the program-name prefix, a translated template with its fields
 * filled, and a newline, all encoded as UTF-8 bytes ready for stderr; printLine() instead writes
 * through the locale's encoding. failureOf() rethrows the stored exception so it can pick a
 * handler by type, and saveFailure() picks a message by the SaveError's kind.
 */
#include "messages.h"

#include "messagetexts.h"

#include "floatingpointerror.h"
#include "saveerror.h"

#include <QList>

#include <algorithm>
#include <new>
#include <system_error>

void printLine(std::FILE *stream, const QString &line)
{
    // The temporary that qPrintable makes lives to the end of this full expression, so its pointer
    // is still valid while fputs runs.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stream);
}

QString reasonText(int systemError)
{
    // A zero error gives an empty string, so a template ending in its %N field reads "...output."
    // instead of ending in a bare ": ".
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

namespace {

QByteArray lineOf(const QString &message)
{
    return (messageLine(message) + QLatin1Char('\n')).toUtf8();
}

} // namespace

QByteArray renderFailure(const FloatingPointError &error)
{
    return lineOf(translated(error.kind() == FloatingPointError::Kind::Overflow
                                 ? Texts::kFloatingPointOverflow
                                 : Texts::kInvalidOperation));
}

QByteArray renderFileLine(const MessageText &text, const QString &name)
{
    return lineOf(translated(text).arg(name));
}

QByteArray saveFailure(const SaveError &error, const QString &name, int width, int height)
{
    switch (error.kind()) {
    case SaveError::Kind::Terminal:
        return renderFileLine(Texts::kTargetIsTerminal, name);
    case SaveError::Kind::KernelFiles:
        return renderFileLine(Texts::kKernelFiles, name);
    case SaveError::Kind::SharedFolderLink:
        return renderFileLine(Texts::kSharedFolderLink, name);
    case SaveError::Kind::SharedFolderFile:
        return renderFileLine(Texts::kSharedFolderFile, name);
    case SaveError::Kind::CannotCreate:
    case SaveError::Kind::WriteFailed:
        break;
    }
    // A create or write that failed for lack of memory is reported as a memory shortage for the
    // picture's size, not as a file that cannot be written.
    if (error.systemError() == ENOMEM)
        return notEnoughMemory(width, height);
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign followed by a digit
    // inside the file name is not taken as a field.
    return lineOf(translated(Texts::kCannotWriteFile).arg(name, reasonText(error.systemError())));
}

Failure failureOf(std::exception_ptr error, const QString &name, int width, int height)
{
    try {
        // Rethrowing the stored exception lets the catch clauses below choose the message by its
        // type.
        std::rethrow_exception(error);
    } catch (const FloatingPointError &error) {
        return {renderFailure(error), kRenderFailed};
    } catch (const SaveError &error) {
        return {saveFailure(error, name, width, height), kRefused};
    } catch (const std::bad_alloc &) {
        return {notEnoughMemory(width, height), kRefused};
    } catch (const std::system_error &error) {
        // A thread that could not be started: no room for its stack.
        if (error.code() != std::errc::resource_unavailable_try_again)
            throw;
        return {notEnoughMemory(width, height), kRefused};
    }
}
