/*
 * Presents the CID to UNI table to its grid. UNI and PELO are shown and parsed in hex or decimal
 * by hex_, the z column is derived from the same row's CID, and rows with findings are tinted and
 * given tool tips. Edits go back into the source table through the table helpers, followed by
 * PostCodeTableRow. Captions set from outside are kept in captions_, so the table's field names
 * stay usable as keys.
 */
#include "ui/reporting/code_table_grid_model.h"

#include "i18n/g_language.h"
#include "settings/code_table_rows.h"
#include "settings/memory_tables.h"
#include "ui/reporting/network_colour.h"

#include <QBrush>
#include <QColor>
#include <QGuiApplication>
#include <QStandardItemModel>
#include <algorithm>

namespace r52 {

namespace {

bool IsValueColumn(int column) {
    return column == code_col::UNI || column == code_col::PELO;
}

} // namespace

TCodeTableGridModel::TCodeTableGridModel(QStandardItemModel& table, QObject* parent)
    : QIdentityProxyModel(parent), table_(table) {
    setSourceModel(&table);
}

void TCodeTableGridModel::SetHex(bool hex) {
    if (hex_ == hex)
        return;
    hex_ = hex;
    RedrawRows(0, rowCount() - 1, code_col::UNI, code_col::PELO);
}

void TCodeTableGridModel::SetRowNotes(QHash<int, QStringList> notes) {
    // Old and new keys are both redrawn, so rows whose notes were cleared lose their tint; a row
    // in both sets is redrawn twice.
    QList<int> touched = notes_.keys() + notes.keys();
    notes_ = std::move(notes);
    for (int row : touched)
        RedrawRows(row, row, 0, columnCount() - 1);
}

void TCodeTableGridModel::RedrawRows(int first, int last, int firstColumn, int lastColumn) {
    // Out-of-range calls are dropped: SetHex on an empty table asks for rows 0 to -1 and emits
    // nothing.
    if (first < 0 || first > last || last >= rowCount())
        return;
    emit dataChanged(index(first, std::min(firstColumn, lastColumn)),
                     index(last, std::max(firstColumn, lastColumn)));
}

QVariant TCodeTableGridModel::Shown(const QModelIndex& index) const {
    const QVariant stored = QIdentityProxyModel::data(index, Qt::DisplayRole);
    if (index.column() == code_col::z)
        return RestoreMark(table_.data(table_.index(index.row(), code_col::CID)).toString());
    if (!IsValueColumn(index.column()) || stored.toString().isEmpty())
        return stored;
    bool ok = false;
    // Text that is not a whole number is shown as stored; a stored "26" goes through
    // FormatCodeValue in the current radix.
    const int value = stored.toString().toInt(&ok);
    return ok ? FormatCodeValue(value, hex_) : stored;
}

QVariant TCodeTableGridModel::data(const QModelIndex& index, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return Shown(index);
    case Qt::EditRole: // text, so that empty cells get a line edit too
        return Shown(index).toString();
    case Qt::BackgroundRole:
        if (notes_.contains(index.row()))
            return QBrush(AttentionColour(QGuiApplication::palette()));
        return {};
    case Qt::ToolTipRole:
        if (notes_.contains(index.row()))
            return notes_.value(index.row()).join(u'\n');
        return {};
    case TGLanguage::KeyRole: // the rows carry no language keys
        return {};
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

bool TCodeTableGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only edits to an editable column pass; anything else leaves the table alone.
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString text = value.toString();
    if (index.column() == code_col::CID) {
        SetCodeTableCid(table_, row, text);
    } else if (index.column() == code_col::UNI) {
        // UNI keeps whatever ParseCodeValue returns, while PELO is stored as text, or cleared when
        // the input does not parse.
        table_.setData(table_.index(row, code_col::UNI), ParseCodeValue(text, hex_));
    } else {
        const QVariant number = ParseCodeValue(text, hex_);
        table_.setData(table_.index(row, code_col::PELO),
                       number.isValid() ? QVariant(number.toString()) : QVariant());
    }
    // PostCodeTableRow runs after an edit of any column, and setData returns true once the column
    // has been written.
    PostCodeTableRow(table_, row);
    return true;
}

Qt::ItemFlags TCodeTableGridModel::flags(const QModelIndex& index) const {
    // The source's editable bit is dropped first, so only CID, UNI and PELO can become editable,
    // and only while editable_ is set.
    Qt::ItemFlags f = QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
    const int column = index.column();
    const bool editableColumn = column == code_col::CID || IsValueColumn(column);
    if (editable_ && editableColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TCodeTableGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QIdentityProxyModel::headerData(section, orientation, role);
    // The field name is the caption's key.
    if (role == TGLanguage::KeyRole)
        return table_.headerData(section, Qt::Horizontal, Qt::DisplayRole);
    // A caption set through setHeaderData takes precedence over the table's field name.
    if (role == Qt::DisplayRole && captions_.contains(section))
        return captions_.value(section);
    return QIdentityProxyModel::headerData(section, orientation, role);
}

bool TCodeTableGridModel::setHeaderData(int section, Qt::Orientation orientation,
                                        const QVariant& value, int role) {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return false;
    // Captions are kept here, never in the table; only horizontal display captions are accepted.
    captions_.insert(section, value.toString());
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace r52
