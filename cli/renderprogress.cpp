#include "renderprogress.h"

#include "writefully.h"

#include <algorithm>
#include <cerrno>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// m:ss, or h:mm:ss from an hour on.
std::string clockText(long long seconds)
{
    const long long h = seconds / 3600;
    const long long m = seconds / 60 % 60;
    const long long s = seconds % 60;
    std::string text;
    if (h > 0)
        text = std::to_string(h) + (m < 10 ? ":0" : ":") + std::to_string(m);
    else
        text = std::to_string(m);
    return text + (s < 10 ? ":0" : ":") + std::to_string(s);
}

// A progress line is not worth failing the render for: errors pass.
void writeAll(int fd, const std::string &bytes)
{
    writeFully(fd, bytes.data(), bytes.size());
}

// Columns the line may fill without the terminal wrapping it, which would
// leave the erased line's first part behind; 0 when unknown.
std::size_t usableWidth(int fd)
{
    winsize size {};
    if (::ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0)
        return 0;
    return size.ws_col - 1u;
}

} // namespace

RenderProgress::RenderProgress(int fd, Clock clock)
    : fd_(fd), clock_(std::move(clock)), start_(clock_()), lastDrawn_(start_)
{
}

RenderProgress::~RenderProgress()
{
    erase();
}

milliseconds RenderProgress::elapsed() const
{
    return std::chrono::duration_cast<milliseconds>(clock_() - start_);
}

std::string RenderProgress::text(int position, int maximum, milliseconds elapsed)
{
    // The engine counts one column more than its maximum; a bar stops full.
    const long long done = std::clamp(position, 0, std::max(maximum, 0));
    const long long percent = maximum > 0 ? done * 100 / maximum : 0;
    std::string line = "dedarezava: " + std::to_string(percent)
        + "% of the columns, " + clockText(elapsed.count() / 1000) + " elapsed";
    if (done > 0 && done < maximum) {
        // At the pace so far; rounded up so that "0:00 left" is never shown
        // while work remains.
        const long long left = elapsed.count() * (maximum - done) / done;
        line += ", about " + clockText((left + 999) / 1000) + " left";
    }
    return line;
}

std::string RenderProgress::writingText(milliseconds elapsed)
{
    return "dedarezava: 100% of the columns, " + clockText(elapsed.count() / 1000)
        + " elapsed, writing the picture";
}

void RenderProgress::update(int position, int maximum)
{
    if (maximum <= 0)
        return;
    const auto now = clock_();
    if (drawn_ && now - lastDrawn_ < kInterval)
        return;
    lastDrawn_ = now;
    draw(text(position, maximum, std::chrono::duration_cast<milliseconds>(now - start_)));
}

void RenderProgress::writing()
{
    draw(writingText(elapsed()));
}

void RenderProgress::draw(std::string line)
{
    drawn_ = true;
    const std::size_t width = usableWidth(fd_);
    if (width > 0 && line.size() > width)
        line.resize(width);
    const std::size_t length = line.size();
    // Spaces over the rest of a longer line shown before.
    if (shownLength_ > length)
        line.append(shownLength_ - length, ' ');
    writeAll(fd_, '\r' + line);
    shownLength_ = length;
}

void RenderProgress::erase()
{
    if (shownLength_ == 0)
        return;
    // Spaces rather than an escape sequence: every terminal knows them.
    writeAll(fd_, '\r' + std::string(shownLength_, ' ') + '\r');
    shownLength_ = 0;
}
