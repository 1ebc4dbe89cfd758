#pragma once

#include "rendertarget.h"

#include <array>
#include <utility>
#include <vector>

// Records every call a render makes, in order, and keeps the picture.
class FakeTarget : public RenderTarget {
public:
    enum class Call { Column, Progress, Show };
    struct Event {
        Event(Call call, int x = 0, int y = 0, std::vector<TColor> colors = {})
            : call(call), x(x), y(y), colors(std::move(colors))
        {
        }
        Call call;
        int x = 0;  // Column: the pixel column; Progress: done
        int y = 0;  // Column: the top row; Progress: total
        std::vector<TColor> colors;  // Column only
        bool operator==(const Event &) const = default;
    };
    static constexpr int kUnset = -1;  // never a colour the engine sets in these tests
    using Surface = std::vector<std::array<TColor, 200>>;  // [y][x]

    FakeTarget()
    {
        std::array<TColor, 200> row;
        row.fill(kUnset);
        picture = Surface(200, row);
    }

    void plotColumn(int x, int top, std::span<const TColor> colors) override
    {
        events.push_back({Call::Column, x, top, {colors.begin(), colors.end()}});
        for (const TColor c : colors) {
            TColor &pixel = picture.at(std::size_t(top++)).at(std::size_t(x));
            ++pixelsHanded;
            overwrites += pixel != kUnset;
            pixel = c;
        }
    }
    void progress(int done, int total) override
    {
        events.push_back({Call::Progress, done, total});
        position = done;
    }
    void show() override { events.push_back({Call::Show}); }

    int count(Call call) const
    {
        int n = 0;
        for (const Event &e : events)
            n += e.call == call;
        return n;
    }

    std::vector<Event> events;
    Surface picture;
    int position = -1;  // the last done, -1 before any
    int pixelsHanded = 0;
    int overwrites = 0;  // pixels handed more than once
};
