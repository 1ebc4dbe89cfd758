#include "batchrender.h"

#include "arguments.h"
#include "floatingpointerror.h"
#include "imagerendertarget.h"
#include "messages.h"
#include "messagetexts.h"
#include "renderprogress.h"
#include "saveerror.h"
#include "savepicture.h"
#include "standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

#include <unistd.h>

int runBatchRender(const BatchRender &job, const RenderOptions &options)
{
    const int width = job.switches.width;
    const int height = job.switches.height;
    ImageRenderTarget target(width, height);
    if (target.picture().isNull()) {
        std::fputs(notEnoughMemory(width, height).constData(), stderr);
        return kRefused;
    }
    std::optional<RenderProgress> progress;
    if (job.showProgress) {
        progress.emplace(STDERR_FILENO);
        // Counted as the window's bar counts: its maximum is one column short
        // of the columns, and it stops full.
        target.setProgressListener(
            [&progress](int done, int total) { progress->update(done, total - 1); });
    }
    // Every message is a line of its own, never drawn over the progress.
    const auto say = [&progress](const QByteArray &line) {
        if (progress)
            progress->erase();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    };

    const QString name = quoted(QString::fromLatin1(job.path));
    const auto line = [](const QString &message) {
        return (messageLine(message) + QLatin1Char('\n')).toUtf8();
    };

    // Memory runs out in the render's buffers or in the file's bytes; no
    // file has been touched then (a temporary one is removed on the way out).
    try {
        try {
            runRender(job.params, job.switches, target, options);
        } catch (const FloatingPointError &error) {
            // The window's error-box text, as a line of this program.
            say(line(translated(error.kind() == FloatingPointError::Kind::Overflow
                                    ? Texts::kFloatingPointOverflow
                                    : Texts::kInvalidOperation)));
            return kRenderFailed;
        }
        if (progress)
            progress->writing();

        if (job.writesToStandardOutput()) {
            if (const int systemError = writePictureToStandardOutput(target.picture().image(), job.format)) {
                say(systemError == ENOMEM ? notEnoughMemory(width, height)
                                          : cannotWriteStandardOutput(systemError));
                return kRefused;
            }
            return kDone;
        }
        if (savePicture(target.picture().image(), job.path, job.format)
            == SavedAs::InPlaceByFolder)
            say(line(translated(Texts::kWroteInPlace).arg(name)));
    } catch (const SaveError &error) {
        switch (error.kind()) {
        case SaveError::Kind::Terminal:
            say(line(translated(Texts::kTargetIsTerminal).arg(name)));
            break;
        case SaveError::Kind::KernelFiles:
            say(line(translated(Texts::kKernelFiles).arg(name)));
            break;
        case SaveError::Kind::SharedFolderLink:
            say(line(translated(Texts::kSharedFolderLink).arg(name)));
            break;
        case SaveError::Kind::SharedFolderFile:
            say(line(translated(Texts::kSharedFolderFile).arg(name)));
            break;
        case SaveError::Kind::CannotCreate:
        case SaveError::Kind::WriteFailed:
            if (error.systemError() == ENOMEM)
                say(notEnoughMemory(width, height));
            else
                say(line(translated(Texts::kCannotWriteFile)
                             .arg(name, reasonText(error.systemError()))));
            break;
        }
        return kRefused;
    } catch (const std::bad_alloc &) {
        say(notEnoughMemory(width, height));
        return kRefused;
    }
    return kDone;
}
