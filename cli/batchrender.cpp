#include "batchrender.h"

#include "arguments.h"
#include "floatingpointerror.h"
#include "messages.h"
#include "messagetexts.h"
#include "renderedpicture.h"
#include "renderprogress.h"
#include "saveerror.h"
#include "savepicture.h"
#include "zoomsequence.h"

#include <cstdio>
#include <new>
#include <optional>
#include <system_error>

#include <unistd.h>

int runBatchRender(const BatchRender &job, const RenderOptions &options)
{
    if (job.frames > 0)
        return runZoomSequence(job, options);

    const int width = job.switches.width;
    const int height = job.switches.height;
    std::optional<RenderProgress> progress;
    RenderedPicture::ProgressListener listener;
    if (job.showProgress) {
        progress.emplace(STDERR_FILENO);
        listener = [&progress](std::int64_t done, std::int64_t total) {
            if (done < total)
                progress->update(done, total);
            else
                progress->writing();
        };
    }
    // Every message is a line of its own, never drawn over the progress.
    const auto say = [&progress](const QByteArray &line) {
        if (progress)
            progress->erase();
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    };
    const QString name = quoted(QString::fromLatin1(job.path));

    RenderedPicture picture(job, options, listener);
    // A render's error or a lack of memory comes before the file is named:
    // the old file stays as it was and no temporary file is left. On
    // standard output, what was written stays.
    try {
        if (job.writesToStandardOutput()) {
            if (const int systemError = picture.writeTo(STDOUT_FILENO)) {
                say(cannotWriteStandardOutput(systemError));
                return kRefused;
            }
            return kDone;
        }
        if (savePicture(picture, job.path) == SavedAs::InPlaceByFolder)
            say(renderFileLine(Texts::kWroteInPlace, name));
    } catch (const FloatingPointError &error) {
        say(renderFailure(error));
        return kRenderFailed;
    } catch (const SaveError &error) {
        say(saveFailure(error, name, width, height));
        return kRefused;
    } catch (const std::bad_alloc &) {
        say(notEnoughMemory(width, height));
        return kRefused;
    } catch (const std::system_error &error) {
        // A thread that could not be started: no room for its stack.
        if (error.code() != std::errc::resource_unavailable_try_again)
            throw;
        say(notEnoughMemory(width, height));
        return kRefused;
    }
    return kDone;
}
