#include "displayopening.h"

#include "messagetexts.h"
#include "quoting.h"
#include "writefully.h"

#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

DisplayOpening *current = nullptr;

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// A text in the user's language, filled in.
template <typename... Args>
std::string say(const MessageText &text, const Args &...args)
{
    if constexpr (sizeof...(args) == 0)
        return translated(text).toStdString();
    else
        return translated(text).arg(QString::fromStdString(args)...).toStdString();
}

// A name from the environment as the messages quote names: in quotes, with
// whatever could drive the terminal escaped.
std::string shownName(const std::string &name)
{
    return quoted(QString::fromLatin1(name.c_str())).toStdString();
}

// Why an X display cannot be reached, or nothing when it answers.
std::optional<std::string> unreachableX()
{
    const std::string display = environment("DISPLAY");
    if (display.empty())
        return say(Texts::kXDisplayNotSet);
    errno = 0;
    xcb_connection_t *connection = xcb_connect(display.c_str(), nullptr);
    const int systemError = errno;
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    switch (error) {
    case 0:
        return std::nullopt;
    case XCB_CONN_CLOSED_PARSE_ERR:
        return say(Texts::kXDisplay, shownName(display), say(Texts::kNotADisplayName));
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return say(Texts::kXDisplay, shownName(display), say(Texts::kNoSuchScreen));
    default:
        return say(Texts::kXDisplay, shownName(display),
                   systemError != 0 ? systemErrorText(systemError).toStdString()
                                    : say(Texts::kNoXServer));
    }
}

// The same for a Wayland compositor's socket, where libwayland looks for it.
std::optional<std::string> unreachableWayland()
{
    if (!environment("WAYLAND_SOCKET").empty())
        return std::nullopt;  // a connection handed over, nothing to look for
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty())
        name = "wayland-0";
    std::string path = name;
    if (name.front() != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return say(Texts::kWaylandRuntimeNotSet, name);
        path = runtime + "/" + name;
    }
    const auto why = [&](int systemError) {
        return say(Texts::kWaylandDisplay, shownName(name), path, systemErrorText(systemError).toStdString());
    };
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return why(ENAMETOOLONG);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    const int result = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    const int systemError = errno;
    ::close(fd);
    if (result == 0)
        return std::nullopt;
    return why(systemError);
}

// One line on every display Qt tried and why none could be reached; nothing
// when Qt failed for another reason, which its own text then tells.
std::optional<std::string> whyNoDisplay()
{
    // Qt's choice: the platforms QT_QPA_PLATFORM lists, or else Wayland
    // where a session or compositor is named, then X11.
    std::vector<std::string> platforms;
    const std::string chosen = environment("QT_QPA_PLATFORM");
    if (!chosen.empty()) {
        size_t start = 0;
        while (start <= chosen.size()) {
            const size_t end = std::min(chosen.find(';', start), chosen.size());
            const std::string entry = chosen.substr(start, end - start);
            platforms.push_back(entry.substr(0, entry.find(':')));
            start = end + 1;
        }
    } else {
        if (!environment("WAYLAND_DISPLAY").empty() || !environment("WAYLAND_SOCKET").empty()
            || environment("XDG_SESSION_TYPE") == "wayland")
            platforms.push_back("wayland");
        platforms.push_back("xcb");
    }
    std::string line;
    for (const std::string &platform : platforms) {
        std::optional<std::string> reason;
        if (platform == "xcb")
            reason = unreachableX();
        else if (platform.rfind("wayland", 0) == 0)
            reason = unreachableWayland();
        if (!reason)
            return std::nullopt;
        line += say(line.empty() ? Texts::kCannotOpenWindow : Texts::kNorOn, *reason);
    }
    if (line.empty())
        return std::nullopt;
    return messageLine(QString::fromStdString(line + say(Texts::kEndOfSentence))).toStdString()
           + "\n";
}

} // namespace

DisplayOpening::DisplayOpening()
{
    std::fflush(stderr);
    held_ = ::memfd_create("standard error", MFD_CLOEXEC);
    standardError_ = held_ >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
    if (standardError_ < 0 || ::dup2(held_, STDERR_FILENO) < 0) {
        // Not held: Qt's lines pass as they come, the one line follows.
        if (standardError_ >= 0)
            ::close(standardError_);
        if (held_ >= 0)
            ::close(held_);
        standardError_ = held_ = -1;
    }
    current = this;
    previousHandler_ = qInstallMessageHandler(handleMessage);
}

DisplayOpening::~DisplayOpening()
{
    opened();
}

void DisplayOpening::opened()
{
    if (current != this)
        return;
    qInstallMessageHandler(previousHandler_);
    current = nullptr;
    release(true);
}

void DisplayOpening::release(bool writeHeld)
{
    if (held_ < 0)
        return;
    std::fflush(stderr);
    ::dup2(standardError_, STDERR_FILENO);
    ::close(standardError_);
    if (writeHeld) {
        char buffer[4096];
        ssize_t size;
        ::lseek(held_, 0, SEEK_SET);
        while ((size = ::read(held_, buffer, sizeof buffer)) > 0)
            writeFully(STDERR_FILENO, buffer, size_t(size));
    }
    ::close(held_);
    standardError_ = held_ = -1;
}

void DisplayOpening::handleMessage(QtMsgType type, const QMessageLogContext &context,
                                   const QString &message)
{
    DisplayOpening *opening = current;
    if (type != QtFatalMsg) {
        if (opening->previousHandler_)
            opening->previousHandler_(type, context, message);
        return;
    }
    // Qt aborts once this returns: it does not return.
    const std::optional<std::string> why = whyNoDisplay();
    opening->release(!why);
    const std::string text = why ? *why : message.toLocal8Bit().toStdString() + "\n";
    writeFully(STDERR_FILENO, text.data(), text.size());
    std::_Exit(2);
}
