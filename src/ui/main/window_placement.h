#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace r52 {

// Top left corner of a window frame of `frame` size centred in `area`; a
// frame larger than the area keeps its top left corner (title, menu) inside.
[[nodiscard]] QPoint CentredTopLeft(const QRect& area, const QSize& frame);

} // namespace r52
