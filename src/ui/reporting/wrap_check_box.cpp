/*
 * A check box that paints its own indicator and word-wrapped caption, so the caption can take
 * several lines in a narrow column. The size policy and heightForWidth let layouts ask for the
 * height at a given width. TextLeft and TextRect give the measurements that the size hints,
 * painting and the focus frame all share. sizeHint asks for one unwrapped line, and
 * minimumSizeHint asks only for the widest single word.
 */
#include "ui/reporting/wrap_check_box.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace r52 {

namespace {
// The same flags are used to measure and to draw, so the measured height matches the painted text.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
}

TWrapCheckBox::TWrapCheckBox(QWidget* parent) : QCheckBox(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // This marks the widget for height-for-width layout, matching hasHeightForWidth.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrapCheckBox::TextLeft() const {
    // The caption starts after the indicator plus the style's label gap.
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) +
           style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect TWrapCheckBox::TextRect(int width) const {
    // At least 1 px wide, so a tiny width never gives an empty or negative rect. The tall 10000
    // bound lets the wrapped text decide the height: a width of 100 with TextLeft 20 wraps the
    // text into 80 px.
    const int available = qMax(1, width - TextLeft());
    return fontMetrics().boundingRect(QRect(0, 0, available, 10000), TextFlags, text());
}

QSize TWrapCheckBox::sizeHint() const {
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    const int line = fontMetrics().horizontalAdvance(text());
    // One unbroken line plus 2 px; the height is the larger of the indicator and one text line,
    // plus 2.
    return {TextLeft() + line + 2, qMax(indicator, fontMetrics().height()) + 2};
}

QSize TWrapCheckBox::minimumSizeHint() const {
    int widest = 0;
    // Splitting only at spaces means the narrowest width still fits every word whole on its own
    // line.
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
        widest = qMax(widest, fontMetrics().horizontalAdvance(word));
    return {TextLeft() + widest + 2, sizeHint().height()};
}

int TWrapCheckBox::heightForWidth(int width) const {
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    // The extra 2 px match the 1 px offset at which paintEvent draws the text, leaving a pixel
    // above and below.
    return qMax(indicator, TextRect(width).height()) + 2;
}

void TWrapCheckBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    const int lineHeight = fontMetrics().height();
    option.rect =
        QRect(0, qMax(0, (lineHeight - indicatorHeight) / 2) + 1,
              style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this), indicatorHeight);
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
    const QRect textRect(TextLeft(), 1, width() - TextLeft(), height() - 1);
    style()->drawItemText(&painter, textRect, TextFlags, palette(), isEnabled(), text(),
                          QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // The focus frame surrounds only the wrapped caption, widened by a pixel on each side.
        focus.rect = TextRect(width()).translated(TextLeft(), 1).adjusted(-1, 0, 1, 0);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

bool TWrapCheckBox::hitButton(const QPoint& pos) const {
    // A click anywhere in the widget toggles it, not only a click on the indicator or the text.
    return rect().contains(pos);
}

} // namespace r52
