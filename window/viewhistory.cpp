/*
 * Keeps a bounded deque of drawn views with a cursor on the current one. Drawing a new view cuts
 * off everything after the cursor before appending; back and forward only move the cursor.
 */
#include "viewhistory.h"

#include <bit>
#include <cstdint>

bool ViewHistory::View::operator==(const View &other) const
{
    // Bit for bit: a view one rounding away is another view.
    const auto same = [](double a, double b) {
        // Bitwise comparison means 0.0 and -0.0 count as different views, and a NaN equals itself.
        return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
    };
    return mode == other.mode && same(params.x, other.params.x) && same(params.y, other.params.y)
           && same(params.w, other.params.w) && params.iterationLimit == other.params.iterationLimit
           && params.colorNumber == other.params.colorNumber;
}

void ViewHistory::drawn(const View &view)
{
    if (!views_.empty() && views_[current_] == view)
        return;
    if (!views_.empty())
        views_.erase(views_.begin() + std::ptrdiff_t(current_) + 1, views_.end());
    views_.push_back(view);
    // Past capacity the oldest view is dropped. current_ is then reset to the last index, so it
    // always stays in range.
    if (views_.size() > capacity_)
        views_.pop_front();
    current_ = views_.size() - 1;
}

std::optional<ViewHistory::View> ViewHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    return views_[--current_];
}

std::optional<ViewHistory::View> ViewHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    return views_[++current_];
}
