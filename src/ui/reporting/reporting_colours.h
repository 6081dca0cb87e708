#pragma once

#include <QColor>

namespace r52 {

// The colour of a reporting network's columns, header box and panels while
// the network is on (n is 1 or 2).
[[nodiscard]] inline QColor NetworkColour(int n) {
    return n == 2 ? QColor(254, 254, 233) : QColor(245, 255, 242);
}

} // namespace r52
