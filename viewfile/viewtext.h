#pragma once

#include "viewreading.h"

#include <cstddef>
#include <string>
#include <string_view>

// A view as text, in a PNG's tEXt chunk under kViewKeyword: one key=value
// a line, each ended by LF, in ASCII that image tools show as it is.
//
//   program=dedarezava 1.0.0
//   mode=mandelbrot
//   x=-0.5
//   y=0
//   w=1.8
//   limit=100
//   color=1
//   detailed=no
//   width=200
//   height=200
//   supersample=1
//
// The numbers are the shortest decimals that read back as the same doubles,
// sign of zero included.
inline constexpr std::string_view kViewKeyword = "dedarezava view";
// Far more than any view's text; a longer one is not ours.
inline constexpr std::size_t kMostViewText = 4096;

// The text of a view the command line would take; the version must hold no
// line end or control character.
std::string formatView(const SavedView &view, std::string_view programVersion);

// Takes only a text that every rule of the command line's options allows,
// each key once, in any order; anything else is a fault, never an
// exception.
ViewReading parseView(std::string_view text);
