#include "renderprogress.h"

#include "messages.h"
#include "messagetexts.h"
#include "writefully.h"

#include <QList>
#include <QString>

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

// The line that shows how far the render is is not worth failing it for:
// errors pass.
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

// Columns a character takes on a terminal: two for the wide East Asian
// ones (kanji, kana, full-width forms), one for the rest a line holds.
int columnsOf(char32_t c)
{
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E)
                      || (c >= 0x3041 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                      || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                      || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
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

namespace {

// ", about 0:17 left" at the pace so far, or nothing before the first
// sample or after the last; rounded up so that "0:00 left" is never shown
// while work remains.
QString timeLeft(std::int64_t done, std::int64_t maximum, milliseconds elapsed)
{
    if (done <= 0 || done >= maximum)
        return QString();
    const long long left = elapsed.count() * (maximum - done) / done;
    return translated(Texts::kProgressLeft)
        .arg(QString::fromStdString(clockText((left + 999) / 1000)));
}

} // namespace

std::string RenderProgress::text(std::int64_t position, std::int64_t maximum,
                                 milliseconds elapsed)
{
    const long long done = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(maximum, 0));
    const long long percent = maximum > 0 ? done * 100 / maximum : 0;
    const QString shown = translated(Texts::kProgress)
                              .arg(percent)
                              .arg(QString::fromStdString(clockText(elapsed.count() / 1000)));
    return messageLine(shown + timeLeft(done, maximum, elapsed)).toStdString();
}

std::string RenderProgress::framesText(int framesDone, int frames, std::int64_t position,
                                       std::int64_t maximum, milliseconds elapsed)
{
    const std::int64_t done = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(maximum, 0));
    const QString shown = translated(Texts::kFramesProgress)
                              .arg(framesDone)
                              .arg(frames)
                              .arg(QString::fromStdString(clockText(elapsed.count() / 1000)));
    return messageLine(shown + timeLeft(done, maximum, elapsed)).toStdString();
}

std::string RenderProgress::writingText(milliseconds elapsed)
{
    return messageLine(translated(Texts::kProgressWriting)
                           .arg(QString::fromStdString(clockText(elapsed.count() / 1000))))
        .toStdString();
}

bool RenderProgress::due()
{
    const auto now = clock_();
    if (drawn_ && now - lastDrawn_ < kInterval)
        return false;
    lastDrawn_ = now;
    return true;
}

void RenderProgress::update(std::int64_t position, std::int64_t maximum)
{
    if (maximum <= 0 || !due())
        return;
    draw(text(position, maximum, elapsed()));
}

void RenderProgress::updateFrames(int framesDone, int frames, std::int64_t position,
                                  std::int64_t maximum)
{
    if (!due())
        return;
    draw(framesText(framesDone, frames, position, maximum, elapsed()));
}

void RenderProgress::writing()
{
    draw(writingText(elapsed()));
}

// Measured and cut in the terminal's columns, whole characters only.
void RenderProgress::draw(std::string line)
{
    drawn_ = true;
    const std::size_t width = usableWidth(fd_);
    const QString text = QString::fromStdString(line);
    std::size_t length = 0;
    qsizetype end = 0;
    for (const char32_t c : text.toUcs4()) {
        const std::size_t columns = std::size_t(columnsOf(c));
        if (width > 0 && length + columns > width)
            break;
        length += columns;
        end += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    line = text.left(end).toStdString();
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
