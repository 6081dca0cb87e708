#include "ui/reporting/network_colour.h"

#include <algorithm>
#include <array>

namespace r52 {

namespace {

using Lean = std::array<int, 3>; // red, green, blue away from the base

// How far a dark base is lifted in its strongest channel: enough to see the
// hue, little enough to keep light text readable.
constexpr int DarkLift = 40;

// A light base is darkened by `lean` channel by channel. A dark base is
// lightened instead, in the channels the light tint keeps brightest, so the
// hue stays the same and the text (light there) keeps its contrast.
QColor Tinted(const QPalette& palette, const Lean& lean) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const bool dark = base.lightnessF() < 0.5;
    const int lowest = *std::min_element(lean.begin(), lean.end());
    const int span = std::max(1, *std::max_element(lean.begin(), lean.end()) - lowest);
    const int channels[3] = {base.red(), base.green(), base.blue()};
    int tinted[3];
    for (std::size_t c = 0; c < 3; ++c) {
        const int step = dark ? (lean[c] - lowest) * DarkLift / span : lean[c];
        tinted[c] = std::clamp(channels[c] + step, 0, 255);
    }
    return {tinted[0], tinted[1], tinted[2]};
}

} // namespace

QColor NetworkColour(int n, const QPalette& palette) {
    return Tinted(palette, n == 2 ? Lean{-1, -1, -22} : Lean{-10, 0, -13});
}

QColor AttentionColour(const QPalette& palette) {
    return Tinted(palette, Lean{0, -19, -95});
}

} // namespace r52
