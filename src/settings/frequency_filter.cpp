/*
 * Parses filter text of the form "field op number", joined by AND and grouped by parentheses, into
 * a flat list of comparisons, and uses it as a row filter over a source model. Because AND is the
 * only connective, the grouping does not change the result. A row passes only when every
 * comparison holds. Each comparison finds its column by a case-insensitive match on the header
 * text and reads the cell as a number. SetFilterText and SetFiltered both invalidate the proxy so
 * that rows are evaluated again.
 */
#include "settings/frequency_filter.h"

#include "settings/config_data_module.h"

#include <QStringView>

namespace r52 {
namespace {

// Parentheses may nest up to 16 levels; an opening parenthesis at depth 16 or more makes the parse
// fail.
constexpr int MaxNesting = 16;
// The same bound is handed to ParseCatalogueSigned for literals and for cells.
constexpr qint64 MaxLiteral = 999'999'999'999'999'999LL;

// A hand-written reader over the text; every step checks the end first.
class FilterParser {
public:
    explicit FilterParser(QStringView text) : s_(text) {}

    bool Parse(std::vector<TFilterComparison>& out) {
        if (!Expression(out, 0))
            return false;
        SkipBlanks();
        // Any text left after the expression, such as a stray ")", makes the parse fail.
        return pos_ == s_.size();
    }

private:
    void SkipBlanks() {
        while (pos_ < s_.size() && s_[pos_].isSpace())
            ++pos_;
    }

    bool Peek(char16_t c) {
        SkipBlanks();
        return pos_ < s_.size() && s_[pos_] == c;
    }

    QStringView Word() {
        SkipBlanks();
        const qsizetype start = pos_;
        while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == u'_'))
            ++pos_;
        return s_.sliced(start, pos_ - start);
    }

    bool Expression(std::vector<TFilterComparison>& out, int depth) {
        if (!Term(out, depth))
            return false;
        while (true) {
            // Resets the position when the next word is not AND, so the caller can see what
            // follows, such as ")".
            const qsizetype save = pos_;
            if (Word().compare(u"AND", Qt::CaseInsensitive) != 0) {
                pos_ = save;
                return true;
            }
            if (!Term(out, depth))
                return false;
        }
    }

    bool Term(std::vector<TFilterComparison>& out, int depth) {
        if (!Peek(u'('))
            return Comparison(out);
        if (depth >= MaxNesting)
            return false;
        // Steps past "(" once Peek has found it; the ")" check below skips blanks in the same way.
        ++pos_;
        if (!Expression(out, depth + 1) || !Peek(u')'))
            return false;
        ++pos_;
        return true;
    }

    bool Operator(TFilterComparison::Op& op) {
        using Op = TFilterComparison::Op;
        SkipBlanks();
        const QStringView rest = s_.sliced(pos_);
        struct Sym {
            const char16_t* text;
            Op op;
        };
        // Two-character symbols first, so "<=" is not read as "<".
        static constexpr Sym Syms[] = {{u"<=", Op::LessEqual}, {u">=", Op::GreaterEqual},
                                       {u"<>", Op::NotEqual},  {u"<", Op::Less},
                                       {u">", Op::Greater},    {u"=", Op::Equal}};
        for (const Sym& sym : Syms) {
            const QStringView t(sym.text);
            if (rest.startsWith(t)) {
                pos_ += t.size();
                op = sym.op;
                return true;
            }
        }
        return false;
    }

    bool Comparison(std::vector<TFilterComparison>& out) {
        TFilterComparison c;
        c.field = Word().toString();
        // The field must begin with a letter, so a number cannot stand where a column name is
        // expected.
        if (c.field.isEmpty() || !c.field[0].isLetter() || !Operator(c.op))
            return false;
        SkipBlanks();
        const qsizetype start = pos_;
        // The literal is an optional minus followed by digits. The comparison fails when
        // ParseCatalogueSigned yields no value from that run, so "<= x" is refused.
        if (pos_ < s_.size() && s_[pos_] == u'-')
            ++pos_;
        while (pos_ < s_.size() && s_[pos_].isDigit())
            ++pos_;
        const auto value =
            ParseCatalogueSigned(s_.sliced(start, pos_ - start).toString(), MaxLiteral);
        if (!value)
            return false;
        c.value = *value;
        out.push_back(c);
        return true;
    }

    QStringView s_;
    qsizetype pos_ = 0;
};

bool Compare(qint64 a, TFilterComparison::Op op, qint64 b) {
    using Op = TFilterComparison::Op;
    switch (op) {
    case Op::Less:
        return a < b;
    case Op::LessEqual:
        return a <= b;
    case Op::Equal:
        return a == b;
    case Op::NotEqual:
        return a != b;
    case Op::GreaterEqual:
        return a >= b;
    case Op::Greater:
        return a > b;
    }
    return false;
}

} // namespace

// For 868000000 and 870000000 this gives "(frequency >= 868000000) AND (frequency <= 870000000)",
// which ParseFilterExpression reads back.
QString FrequencyFilterText(qint64 low, qint64 high) {
    return QStringLiteral("(frequency >= %1) AND (frequency <= %2)").arg(low).arg(high);
}

bool ParseFilterExpression(const QString& text, std::vector<TFilterComparison>& out) {
    out.clear();
    // Blank text gives no comparisons and counts as valid.
    if (text.trimmed().isEmpty())
        return true; // no condition: every row passes
    if (FilterParser(text).Parse(out))
        return true;
    // Cleared so the comparisons of a partial parse do not survive a failure.
    out.clear();
    return false;
}

TFrequencyFilter::TFrequencyFilter(QObject* parent) : QSortFilterProxyModel(parent) {}

bool TFrequencyFilter::SetFilterText(const QString& text) {
    text_ = text;
    // The text is kept even when it is invalid. An invalid text then rejects every row while
    // filtering is on.
    valid_ = ParseFilterExpression(text, comparisons_);
    invalidateFilter();
    return valid_;
}

void TFrequencyFilter::SetFiltered(bool on) {
    on_ = on;
    invalidateFilter();
}

bool TFrequencyFilter::Holds(const TFilterComparison& c, int sourceRow,
                             const QModelIndex& parent) const {
    const QAbstractItemModel* source = sourceModel();
    int column = -1;
    // Takes the first column whose header matches. With no match the comparison fails, and the row
    // is rejected.
    for (int col = 0; col < source->columnCount(parent) && column < 0; ++col)
        if (source->headerData(col, Qt::Horizontal)
                .toString()
                .compare(c.field, Qt::CaseInsensitive) == 0)
            column = col;
    if (column < 0)
        return false;
    const QString cell = source->data(source->index(sourceRow, column, parent)).toString();
    // A cell that is not a number fails the comparison.
    const auto value = ParseCatalogueSigned(cell.trimmed(), MaxLiteral);
    return value && Compare(*value, c.op, c.value);
}

bool TFrequencyFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    // With filtering off every row passes, whatever the text; with it on, an invalid text or a
    // missing source model passes none.
    if (!on_)
        return true;
    if (!valid_ || sourceModel() == nullptr)
        return false;
    for (const TFilterComparison& c : comparisons_)
        if (!Holds(c, sourceRow, sourceParent))
            return false;
    return true;
}

} // namespace r52
