/*
 * A combo box that shows the RF code column of a shared frequency model while its value is a
 * frequency held apart from the selection. SetKeyValue, ClearKey and every model change call
 * Relocate, which searches the Frequency column for the held key and selects that row, or nothing
 * when no row matches. A user's pick in OnActivated sets the key from the picked row, and
 * showPopup widens the list to fit its longest code.
 */
#include "ui/reporting/rf_code_combo.h"

#include "settings/memory_tables.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QStyle>

namespace r52 {

TRfCodeComboBox::TRfCodeComboBox(QAbstractItemModel& frequencies, QWidget* parent)
    : QComboBox(parent), model_(frequencies) {
    setModel(&model_);
    // The box displays RF codes, but Relocate and OnActivated read the Frequency column of the
    // same row.
    setModelColumn(frequency_col::RFcode);
    setCurrentIndex(-1);
    connect(this, &QComboBox::activated, this, &TRfCodeComboBox::OnActivated);
    // Filtering or editing the model moves rows, so the held key is looked up again after each of
    // these signals; the key itself is never cleared here.
    connect(&model_, &QAbstractItemModel::modelReset, this, &TRfCodeComboBox::Relocate);
    connect(&model_, &QAbstractItemModel::layoutChanged, this, &TRfCodeComboBox::Relocate);
    connect(&model_, &QAbstractItemModel::rowsInserted, this, &TRfCodeComboBox::Relocate);
    connect(&model_, &QAbstractItemModel::rowsRemoved, this, &TRfCodeComboBox::Relocate);
    connect(&model_, &QAbstractItemModel::dataChanged, this, &TRfCodeComboBox::Relocate);
}

void TRfCodeComboBox::SetKeyValue(qlonglong frequency) {
    key_ = frequency;
    Relocate();
}

void TRfCodeComboBox::ClearKey() {
    key_.reset();
    Relocate();
}

void TRfCodeComboBox::Relocate() {
    // A call that arrives while a search is running returns at once, so nested model signals
    // cannot start a second search.
    if (relocating_)
        return;
    relocating_ = true;
    int found = -1;
    if (key_)
        for (int row = 0; row < model_.rowCount() && found < 0; ++row) {
            bool ok = false;
            const qint64 f =
                model_.data(model_.index(row, frequency_col::Frequency)).toString().toLongLong(&ok);
            if (ok && f == *key_)
                found = row;
        }
    // With no key or no match this is -1, which leaves the box blank while key_ stays unchanged.
    setCurrentIndex(found);
    relocating_ = false;
}

void TRfCodeComboBox::OnActivated(int row) {
    bool ok = false;
    const qint64 f =
        model_.data(model_.index(row, frequency_col::Frequency)).toString().toLongLong(&ok);
    // A row whose frequency does not parse leaves the previous key in place.
    if (ok)
        key_ = f;
}

int TRfCodeComboBox::PopupWidth() const {
    const QFontMetrics metrics(caption_ ? caption_->font() : font());
    int widest = 0;
    for (int row = 0; row < model_.rowCount(); ++row)
        widest =
            qMax(widest, metrics.horizontalAdvance(
                             model_.data(model_.index(row, frequency_col::RFcode)).toString()));
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // With the widest code 120 px and a 16 px scroll bar this gives 144, but a combo 200 px wide
    // keeps 200.
    return qMax(width(), widest + scrollBar + 8);
}

void TRfCodeComboBox::showPopup() {
    // This is set before the base class opens the list, so the list opens at this width.
    view()->setMinimumWidth(PopupWidth());
    QComboBox::showPopup();
}

} // namespace r52
