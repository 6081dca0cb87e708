#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <vector>

namespace r52 {

// One comparison of a filter expression: field op number.
struct TFilterComparison {
    enum class Op { Less, LessEqual, Equal, NotEqual, GreaterEqual, Greater };
    QString field;
    Op op = Op::Equal;
    qint64 value = 0;
    friend bool operator==(const TFilterComparison&, const TFilterComparison&) = default;
};

// "(frequency >= low) AND (frequency <= high)", both bounds in decimal.
[[nodiscard]] QString FrequencyFilterText(qint64 low, qint64 high);

// Parses a filter expression: comparisons "field op integer" (op one of < <=
// = <> >= >), joined by AND (any case), each optionally in parentheses, which
// may nest a little. False, with `out` empty, for anything else.
[[nodiscard]] bool ParseFilterExpression(const QString& text, std::vector<TFilterComparison>& out);

// The frequency table as the RF code combos see it. With the filter on, a row
// passes when every comparison holds for its field read as a decimal integer;
// a field that is no number, an unknown field, or filter text that did not
// parse lets no row pass. With the filter off every row passes.
class TFrequencyFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TFrequencyFilter(QObject* parent = nullptr);

    // False when the text is not a filter expression; the filter then admits
    // no row while it is on.
    [[nodiscard]] bool SetFilterText(const QString& text);
    [[nodiscard]] QString FilterText() const { return text_; }
    void SetFiltered(bool on);
    [[nodiscard]] bool Filtered() const { return on_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    [[nodiscard]] bool Holds(const TFilterComparison& c, int sourceRow,
                             const QModelIndex& parent) const;

    QString text_;
    std::vector<TFilterComparison> comparisons_;
    bool valid_ = true;
    bool on_ = false;
};

} // namespace r52
