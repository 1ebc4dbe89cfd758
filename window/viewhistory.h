#pragma once

#include "viewparameters.h"

#include <cstddef>
#include <deque>
#include <optional>

// The views drawn in this session, for going back and forward as a web
// browser does: a view drawn after going back drops those ahead of it.
class ViewHistory
{
public:
    struct View {
        ViewParameters params;
        RenderMode mode = RenderMode::Mandelbrot;
        bool operator==(const View &other) const;
    };

    explicit ViewHistory(std::size_t capacity = 100) : capacity_(capacity) {}

    // A view was drawn. The one already current is not added again, so
    // drawing a view gone back to keeps what lies ahead of it.
    void drawn(const View &view);
    // The view before or after the current one, which becomes current;
    // nothing at either end.
    std::optional<View> back();
    std::optional<View> forward();
    bool canGoBack() const { return current_ > 0; }
    bool canGoForward() const { return current_ + 1 < views_.size(); }

private:
    std::deque<View> views_;
    std::size_t current_ = 0;
    std::size_t capacity_;
};
