#include "batchrender.h"

#include "arguments.h"
#include "messages.h"
#include "messagetexts.h"
#include "renderedpicture.h"
#include "renderprogress.h"
#include "savepicture.h"
#include "zoomsequence.h"

#include <cstdio>
#include <optional>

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
    } catch (...) {
        const Failure told = failureOf(std::current_exception(), name, width, height);
        say(told.line);
        return told.exitCode;
    }
    return kDone;
}
