#include "framepattern.h"

namespace {

// The pattern's own text up to the next field, with %% as one %.
struct Literal {
    QByteArray text;
    qsizetype end;  // at the next '%' that is not %%, or the end
};

Literal literalFrom(const QByteArray &pattern, qsizetype at)
{
    Literal literal;
    while (at < pattern.size()) {
        if (pattern[at] == '%') {
            if (at + 1 < pattern.size() && pattern[at + 1] == '%') {
                literal.text += '%';
                at += 2;
                continue;
            }
            break;
        }
        literal.text += pattern[at++];
    }
    literal.end = at;
    return literal;
}

} // namespace

std::optional<FramePattern> FramePattern::parse(const QByteArray &pattern)
{
    FramePattern frames;
    const Literal before = literalFrom(pattern, 0);
    frames.before_ = before.text;
    qsizetype at = before.end;
    if (at == pattern.size())
        return std::nullopt;
    ++at;  // the '%'
    if (at < pattern.size() && pattern[at] == '0') {
        frames.zeros_ = true;
        ++at;
    }
    // A width of one or two digits: frame numbers have at most ten.
    const qsizetype digits = at;
    while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9' && at - digits < 2)
        frames.width_ = frames.width_ * 10 + (pattern[at++] - '0');
    if (frames.zeros_ && at == digits)
        return std::nullopt;  // "%0d"
    if (at == pattern.size() || pattern[at] != 'd')
        return std::nullopt;
    const Literal after = literalFrom(pattern, at + 1);
    if (after.end != pattern.size())
        return std::nullopt;  // a second field
    frames.after_ = after.text;
    return frames;
}

QByteArray FramePattern::name(int frame) const
{
    QByteArray number = QByteArray::number(frame);
    if (number.size() < width_)
        number.prepend(QByteArray(width_ - number.size(), zeros_ ? '0' : ' '));
    return before_ + number + after_;
}

QByteArray FramePattern::folder() const
{
    const QByteArray first = name(0);
    const qsizetype slash = first.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : first.left(slash);
}
