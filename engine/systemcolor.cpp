#include "systemcolor.h"

#include <array>

namespace {

constexpr TColor rgb(int red, int green, int blue)
{
    return TColor(red | green << 8 | blue << 16);
}

// The classic system colour indices, each given the colour that Qt's Fusion
// style uses for the role playing the same part, so wrapped colours look at
// home next to the controls. Unused indices are black.
constexpr std::array<TColor, 31> kSystemColors = [] {
    const TColor face = rgb(0xef, 0xef, 0xef);      // button face, window background
    const TColor dark = rgb(0x9f, 0x9f, 0x9f);
    const TColor highlight = rgb(0x30, 0x8c, 0xc6);
    const TColor mid = rgb(0xb8, 0xb8, 0xb8);
    const TColor white = rgb(0xff, 0xff, 0xff);
    const TColor shadow = rgb(0x76, 0x76, 0x76);
    const TColor black = rgb(0, 0, 0);
    const TColor disabledText = rgb(0xbe, 0xbe, 0xbe);
    std::array<TColor, 31> t{};
    t.fill(black);
    for (int i : {0, 10, 11, 15}) t[i] = face;      // scroll bar, borders, button face
    for (int i : {1, 12, 16}) t[i] = dark;          // desktop, workspace, button shadow
    for (int i : {2, 13, 27, 29}) t[i] = highlight; // captions, selection
    for (int i : {3, 28}) t[i] = mid;               // inactive captions
    for (int i : {4, 30}) t[i] = face;              // menus
    t[5] = white;                                   // window
    for (int i : {6, 21}) t[i] = shadow;            // frames, dark 3-D shadow
    for (int i : {7, 8, 18, 23}) t[i] = black;      // texts
    for (int i : {9, 14, 20}) t[i] = white;         // text on highlight, 3-D light
    for (int i : {17, 19}) t[i] = disabledText;
    t[22] = rgb(0xca, 0xca, 0xca);                  // 3-D midlight
    t[24] = rgb(0xff, 0xff, 0xdc);                  // tooltip background
    t[26] = rgb(0x00, 0x00, 0xff);                  // hot-tracked link
    return t;
}();

} // namespace

TColor systemColor(unsigned index)
{
    return index < kSystemColors.size() ? kSystemColors[index] : rgb(0, 0, 0);
}
