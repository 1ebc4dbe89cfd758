#include "commandline.h"

#include "arguments.h"
#include "batchrender.h"
#include "helptext.h"
#include "messages.h"
#include "standardoutput.h"

#include <cstdio>
#include <exception>

namespace {

// Everything but the check of standard output at the end.
std::optional<int> runArguments(int argc, char *argv[], const RenderOptions &options)
{
    try {
        const Request request = parseArguments(argc, argv);
        switch (request.kind) {
        case Request::Window:
            break;
        case Request::Help:
            std::fputs(helpText(), stdout);
            return kDone;
        case Request::Version:
            printLine(stdout, versionText());
            return kDone;
        case Request::Render:
            return runBatchRender(request.render, options);
        }
        return std::nullopt;
    } catch (const Refusal &refusal) {
        printLine(stderr, messageLine(refusal.message));
        return kRefused;
    } catch (const std::exception &error) {
        printLine(stderr, messageLine(QString::fromUtf8(error.what())));
        return kRenderFailed;
    }
}

} // namespace

std::optional<int> runCommandLine(int argc, char *argv[], const RenderOptions &options)
{
    // Qt's own warnings ("QImage: out of memory ...") would stand beside the
    // one line that says what went wrong.
    const QtMessageHandler qtMessages =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const std::optional<int> exitCode = runArguments(argc, argv, options);
    if (!exitCode) {
        qInstallMessageHandler(qtMessages);
        return exitCode;  // the window; nothing was written
    }
    // The help into a full disk or a closed descriptor must not pass for
    // done, as with every program whose output may be redirected.
    if (const int systemError = closeStandardOutput()) {
        const QByteArray line = cannotWriteStandardOutput(systemError);
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return kRefused;
    }
    return exitCode;
}
