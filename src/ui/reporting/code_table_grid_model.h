#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QStringList>

class QStandardItemModel;

namespace r52 {

// The code table as the CID to UNI grid shows it: UNI and PELO in decimal or
// hexadecimal, the z column from the CID, translated headers, rows that have
// findings tinted with the findings as tool tip. Edits go through the table's
// rules: a CID sets its restore mark, typed values are read in the shown
// radix, and each change posts the row at once.
class TCodeTableGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    TCodeTableGridModel(QStandardItemModel& table, QObject* parent);

    [[nodiscard]] bool Hex() const { return hex_; }
    // Switches the radix of UNI and PELO and redraws them.
    void SetHex(bool hex);
    [[nodiscard]] bool Editable() const { return editable_; }
    void SetEditable(bool editable) { editable_ = editable; }
    // Texts per table row (0-based) to mark; replaces the previous marks.
    void SetRowNotes(QHash<int, QStringList> notes);

    [[nodiscard]] QVariant data(const QModelIndex& index,
                                int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;
    // Captions are kept here: the table's own headers are its field names.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    [[nodiscard]] QVariant Shown(const QModelIndex& index) const;
    void RedrawRows(int first, int last, int firstColumn, int lastColumn);

    QStandardItemModel& table_;
    bool hex_ = false;
    bool editable_ = false;
    QHash<int, QString> captions_;
    QHash<int, QStringList> notes_;
};

} // namespace r52
