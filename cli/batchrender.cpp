#include "batchrender.h"

#include "arguments.h"
#include "floatingpointerror.h"
#include "messages.h"
#include "messagetexts.h"
#include "renderedpicture.h"
#include "renderprogress.h"
#include "saveerror.h"
#include "savepicture.h"
#include "viewtext.h"

#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>

#include <unistd.h>

namespace {

// A PNG carries its view, so that it can be rendered again, byte for byte,
// larger, or opened in the window; a BMP has no place for it.
std::vector<PictureText> viewTexts(const BatchRender &job)
{
    if (job.format != PictureFormat::Png)
        return {};
    SavedView view;
    view.params = job.params;
    view.switches = job.switches;
    return {{std::string(kViewKeyword), formatView(view, DEDAREZAVA_VERSION)}};
}

} // namespace

int runBatchRender(const BatchRender &job, const RenderOptions &options)
{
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
    const auto line = [](const QString &message) {
        return (messageLine(message) + QLatin1Char('\n')).toUtf8();
    };

    RenderedPicture picture(job, options, viewTexts(job), listener);
    // A render's error or a lack of memory comes before the file is named:
    // the old file stays as it was and no temporary file is left.
    try {
        if (job.writesToStandardOutput()) {
            if (const int systemError = picture.writeTo(STDOUT_FILENO)) {
                say(cannotWriteStandardOutput(systemError));
                return kRefused;
            }
            return kDone;
        }
        if (savePicture(picture, job.path) == SavedAs::InPlaceByFolder)
            say(line(translated(Texts::kWroteInPlace).arg(name)));
    } catch (const FloatingPointError &error) {
        // The window's error-box text, as a line of this program.
        say(line(translated(error.kind() == FloatingPointError::Kind::Overflow
                                ? Texts::kFloatingPointOverflow
                                : Texts::kInvalidOperation)));
        return kRenderFailed;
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
