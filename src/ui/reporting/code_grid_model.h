#pragma once

#include <QIdentityProxyModel>
#include <QString>

namespace r52 {

class TReportingState;

// What the event and input grids show of their tables: the tables stay as
// they are (codes in stored form), the grid sees codes in display form, the
// input type by name, translated column captions and the colours of the
// networks. Rows and columns are the table's own.
class TCodeGridModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    enum class Rows { Events, Inputs };

    TCodeGridModel(Rows rows, const TReportingState& state, QObject* parent = nullptr);

    // Column of the table that holds network n's event code (restore code is
    // the next one); the same in both tables.
    [[nodiscard]] static int EventCodeColumn(int n);
    // Whether `column` holds a code of a network: 1, 2, or 0 for none.
    [[nodiscard]] static int NetworkOfColumn(int column);

    // The page is editable (the reporting right): the on/off, type and
    // delay columns take the window's colours, else button-face.
    void SetPageEnabled(bool enabled);
    // Caption keys of the columns change with the language.
    void Retranslate();
    // A network's format or switch changed: its code columns are shown again.
    void NetworkChanged(int n);

    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;
    // Captions are computed; the tables' field names stay untouched.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role) override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The input types in the order of their numbers; the editor's list too.
    [[nodiscard]] static QStringList InputTypeNames();

private:
    [[nodiscard]] QVariant Display(const QModelIndex& index) const;
    [[nodiscard]] QVariant Background(int column) const;
    [[nodiscard]] QVariant Foreground(int column) const;
    [[nodiscard]] QString CaptionKey(int column) const;

    Rows rows_;
    const TReportingState& state_;
    bool pageEnabled_ = true;
};

} // namespace r52
