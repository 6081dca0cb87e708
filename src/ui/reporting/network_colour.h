#pragma once

#include <QColor>

namespace r52 {

// The colour that marks network 1 and network 2 wherever both are shown:
// the columns, header box and panels of a network while it is on.
[[nodiscard]] inline QColor NetworkColour(int n) {
    return n == 2 ? QColor(254, 254, 233) : QColor(245, 255, 242);
}

} // namespace r52
