#include "ui/main/window_placement.h"

#include <algorithm>

namespace r52 {

QPoint CentredTopLeft(const QRect& area, const QSize& frame) {
    return {area.left() + std::max(0, (area.width() - frame.width()) / 2),
            area.top() + std::max(0, (area.height() - frame.height()) / 2)};
}

} // namespace r52
