#pragma once

// The order in which a person reads a window: what Tab follows.

#include <QList>
#include <functional>

class QLayout;
class QLayoutItem;
class QWidget;

namespace r52 {

// The controls of `root` that take the keyboard, in reading order: each
// layout row by row (a grid by row, then column; a box in its direction),
// so a panel is read whole before the one beside it. Children placed without
// a layout follow by position, top to bottom, left to right. A control that
// holds others (a tab widget, a checkable group) comes before them; hidden
// and disabled controls keep their place. Other windows are left out.
[[nodiscard]] QList<QWidget*> ReadingOrder(QWidget* root);

// The items of `layout` in reading order.
[[nodiscard]] QList<QLayoutItem*> ItemsInReadingOrder(QLayout* layout);

using TControlTest = std::function<bool(const QWidget*)>;

// The first widget in `item`, in reading order, that passes `wanted`; nullptr
// when none does.
[[nodiscard]] QWidget* FirstControlOf(QLayoutItem* item, const TControlTest& wanted);

// Whether `w` is one control for the keyboard (an edit, a list, a button),
// as opposed to a panel that holds controls.
[[nodiscard]] bool IsSingleControl(const QWidget* w);

// Makes Tab go through `order`, one after the other.
void ApplyTabOrder(const QList<QWidget*>& order);

} // namespace r52
