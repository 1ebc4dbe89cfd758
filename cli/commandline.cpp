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
CommandLineResult runArguments(int argc, char *argv[], const RenderOptions &options)
{
    try {
        const Request request = parseArguments(argc, argv);
        switch (request.kind) {
        case Request::Window:
            return {std::nullopt, request.viewFile};
        case Request::Help:
            std::fputs(helpText(), stdout);
            return {kDone, std::nullopt};
        case Request::Version:
            printLine(stdout, versionText());
            return {kDone, std::nullopt};
        case Request::Render:
            return {runBatchRender(request.render, options), std::nullopt};
        }
        return {};
    } catch (const Refusal &refusal) {
        printLine(stderr, messageLine(refusal.message));
        return {kRefused, std::nullopt};
    } catch (const std::exception &error) {
        printLine(stderr, messageLine(QString::fromUtf8(error.what())));
        return {kRenderFailed, std::nullopt};
    }
}

} // namespace

CommandLineResult runCommandLine(int argc, char *argv[], const RenderOptions &options)
{
    // Qt's own warnings ("QImage: out of memory ...") would stand beside the
    // one line that says what went wrong.
    const QtMessageHandler qtMessages =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const CommandLineResult result = runArguments(argc, argv, options);
    if (!result.exitCode) {
        qInstallMessageHandler(qtMessages);
        return result;  // the window; nothing was written
    }
    // The help into a full disk or a closed descriptor must not pass for
    // done, as with every program whose output may be redirected.
    if (const int systemError = closeStandardOutput()) {
        const QByteArray line = cannotWriteStandardOutput(systemError);
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return {kRefused, std::nullopt};
    }
    return result;
}
