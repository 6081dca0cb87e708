/*
 * Works out the order a reader meets a window's controls, for tab focus. TReadingWalk visits each
 * widget once. It descends into a scroll area's content, a main window's central widget, and the
 * items of a layout sorted by row and column. Remaining children follow, sorted top to bottom,
 * then left to right. It does not descend into windows or single controls. ReadingOrder starts
 * below the root, ApplyTabOrder chains the result pairwise, and FirstControlOf runs the same walk
 * with the caller's test.
 */
#include "ui/reading_order.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSet>
#include <QTextEdit>
#include <algorithm>
#include <tuple>
#include <utility>

namespace r52 {

namespace {

bool TakesTab(const QWidget* w) {
    // A widget with a focus proxy is left out, since tab focus lands on the proxy instead.
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

bool ByPosition(const QWidget* a, const QWidget* b) {
    // y is compared first: a widget at (x 300, y 10) comes before one at (x 0, y 20).
    return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
}

// Collects the controls below one root, each once.
class TReadingWalk {
public:
    explicit TReadingWalk(TControlTest wanted = &TakesTab) : wanted_(std::move(wanted)) {}

    QList<QWidget*> order;

    void Widget(QWidget* w) {
        // Layouts and the child scan can reach the same widget, so seen_ keeps each one to a
        // single visit. Separate windows are left out of the walk.
        if (!w || w->isWindow() || seen_.contains(w))
            return;
        seen_.insert(w);
        if (wanted_(w))
            order << w;
        // A wanted container is listed and still walked. A single control's inner children, such
        // as a spin box's line edit, are not.
        if (!IsSingleControl(w))
            Children(w);
    }

    void Children(QWidget* w) {
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            // Only the content widget is walked, not the viewport or the scroll bars.
            Widget(area->widget());
            return;
        }
        if (auto* window = qobject_cast<QMainWindow*>(w))
            Widget(window->centralWidget());
        else if (QLayout* layout = w->layout())
            Layout(layout);
        // Children reached through no layout come after the laid-out ones.
        QList<QWidget*> rest;
        for (QObject* child : w->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !widget->isWindow() && !seen_.contains(widget))
                rest << widget;
        }
        // The sort is stable, so widgets at the same position keep their creation order.
        std::stable_sort(rest.begin(), rest.end(), &ByPosition);
        for (QWidget* widget : rest)
            Widget(widget);
    }

    void Layout(QLayout* layout) {
        for (QLayoutItem* item : ItemsInReadingOrder(layout)) {
            if (item->widget())
                Widget(item->widget());
            else if (item->layout())
                Layout(item->layout());
        }
    }

private:
    TControlTest wanted_;
    QSet<const QWidget*> seen_;
};

// (row, column) of item `index` of `layout`; boxes have one row.
std::pair<int, int> CellOf(QLayout* layout, int index) {
    int row = 0;
    int column = index;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    } else if (auto* form = qobject_cast<QFormLayout*>(layout)) {
        QFormLayout::ItemRole role = QFormLayout::LabelRole;
        form->getItemPosition(index, &row, &role);
        // The role serves as the column, so a label sorts before its field in the same row.
        column = static_cast<int>(role);
    } else if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const auto direction = box->direction();
        if (direction == QBoxLayout::RightToLeft || direction == QBoxLayout::BottomToTop)
            column = -index;
    }
    return {row, column};
}

} // namespace

bool IsSingleControl(const QWidget* w) {
    // QScrollArea is a QAbstractScrollArea, but its content must be walked, so it is not a single
    // control.
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

QList<QLayoutItem*> ItemsInReadingOrder(QLayout* layout) {
    std::vector<std::tuple<int, int, int>> keyed;
    for (int i = 0; i < layout->count(); ++i) {
        const auto [row, column] = CellOf(layout, i);
        keyed.emplace_back(row, column, i);
    }
    // Tuples sort by row, then column, then index; the index breaks ties between items in the same
    // cell.
    std::sort(keyed.begin(), keyed.end());
    QList<QLayoutItem*> items;
    for (const auto& [row, column, index] : keyed)
        items << layout->itemAt(index);
    return items;
}

QWidget* FirstControlOf(QLayoutItem* item, const TControlTest& wanted) {
    TReadingWalk walk(wanted);
    if (item->widget())
        walk.Widget(item->widget());
    else if (item->layout())
        walk.Layout(item->layout());
    return walk.order.isEmpty() ? nullptr : walk.order.first();
}

QList<QWidget*> ReadingOrder(QWidget* root) {
    TReadingWalk walk;
    // Children is called rather than Widget, so the root itself is never listed.
    walk.Children(root);
    return walk.order;
}

void ApplyTabOrder(const QList<QWidget*>& order) {
    // Each neighbouring pair is chained; a list with fewer than two widgets changes nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace r52
