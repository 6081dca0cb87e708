#pragma once

#include <QStyledItemDelegate>

namespace r52 {

class TCodeTableGridModel;

// Edit masks of the CID to UNI grid: UNI and PELO take one byte in the radix
// the grid shows (letters upper-cased), a CID up to nine printable characters.
class TCodeTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TCodeTableDelegate(const TCodeTableGridModel& grid, QObject* parent);

    // The masks, as regular expressions matched against the whole text.
    static const char* const HexMask;
    static const char* const DecimalMask;
    static const char* const CidMask;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

private:
    const TCodeTableGridModel& grid_;
};

} // namespace r52
