#pragma once

#include <QColor>
#include <QPalette>

namespace r52 {

// Background tints drawn from `palette`'s base colour, so that the palette's
// text colour stays readable on them in a light and in a dark theme. On a
// white base they are the colours the tool always had.

// The colour that marks network 1 and network 2 wherever both are shown:
// the columns, header box and panels of a network while it is on. Network 1
// leans to green (RGB 245, 255, 242 on white), network 2 to yellow (254, 254, 233).
[[nodiscard]] QColor NetworkColour(int n, const QPalette& palette);

// The tint of a row that needs a look (a code table row with findings):
// amber, RGB 255, 236, 160 on white.
[[nodiscard]] QColor AttentionColour(const QPalette& palette);

} // namespace r52
