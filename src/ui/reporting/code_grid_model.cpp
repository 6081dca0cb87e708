/*
 * Presents an event or input table to its grid without changing what is stored. Codes in network
 * columns are shown in display form using each network's kind and radix from the reporting state.
 * The input type column shows names, the captions are translated, and the colours follow each
 * network's switch and the page state. The three notifiers emit dataChanged or headerDataChanged
 * so that views fetch again after the state changes.
 */
#include "ui/reporting/code_grid_model.h"

#include "i18n/g_language.h"
#include "settings/event_code.h"
#include "settings/memory_tables.h"
#include "ui/reporting/network_colour.h"
#include "ui/reporting/reporting_state.h"

#include <QGuiApplication>
#include <QPalette>

namespace r52 {

namespace {

// Both tables keep their first seven fields in the same places.
static_assert(input_col::eventCode1 == event_col::eventCode1);
// These checks let EventCodeColumn and NetworkOfColumn, written with event_col, serve the input
// table as well.
static_assert(input_col::restoreCode2 == event_col::restoreCode2);
static_assert(input_col::timeout == event_col::timeout);

CodeKind KindOf(const TNetworkFormat& net) {
    return static_cast<CodeKind>(net.codeKind);
}

} // namespace

TCodeGridModel::TCodeGridModel(Rows rows, const TReportingState& state, QObject* parent)
    : QIdentityProxyModel(parent), rows_(rows), state_(state) {}

int TCodeGridModel::EventCodeColumn(int n) {
    // Any n other than 2 maps to network 1's column.
    return n == 2 ? event_col::eventCode2 : event_col::eventCode1;
}

int TCodeGridModel::NetworkOfColumn(int column) {
    // The event and restore code columns of network 1 give 1, those of network 2 give 2, and every
    // other column gives 0.
    if (column == event_col::eventCode1 || column == event_col::restoreCode1)
        return 1;
    if (column == event_col::eventCode2 || column == event_col::restoreCode2)
        return 2;
    return 0;
}

QStringList TCodeGridModel::InputTypeNames() {
    return {QStringLiteral("None"), QStringLiteral("NC"), QStringLiteral("NO"),
            QStringLiteral("EOL")};
}

void TCodeGridModel::SetPageEnabled(bool enabled) {
    // A repeated call with the same value emits nothing; a change repaints every cell, since both
    // colours depend on it.
    if (pageEnabled_ == enabled)
        return;
    pageEnabled_ = enabled;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TCodeGridModel::Retranslate() {
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TCodeGridModel::NetworkChanged(int n) {
    const int first = EventCodeColumn(n);
    // Repaints network n's event code column and the restore code column right after it, over all
    // rows.
    if (rowCount() > 0)
        emit dataChanged(index(0, first), index(rowCount() - 1, first + 1));
}

QVariant TCodeGridModel::data(const QModelIndex& index, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return Display(index);
    case Qt::BackgroundRole:
        return Background(index.column());
    case Qt::ForegroundRole:
        return Foreground(index.column());
    case Qt::TextAlignmentRole:
        // Only the event column is left-aligned; all others are centred.
        if (index.column() == event_col::event)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignHCenter | Qt::AlignVCenter);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

QVariant TCodeGridModel::Display(const QModelIndex& index) const {
    const QVariant stored = QIdentityProxyModel::data(index, Qt::DisplayRole);
    if (rows_ == Rows::Inputs && index.column() == input_col::type) {
        // A stored 2 shows as "NO"; a value outside 0 to 3, or an empty cell, shows as stored.
        const QStringList names = InputTypeNames();
        const int type = stored.toInt();
        return stored.isValid() && type >= 0 && type < names.size() ? QVariant(names[type])
                                                                    : stored;
    }
    const int n = NetworkOfColumn(index.column());
    if (n == 0)
        return stored;
    // Network columns in both tables go through the network's current format, so NetworkChanged
    // must follow any change to that format.
    const TNetworkFormat& net = state_.Network(n);
    return EventCodeDisplayText(stored.toString(), KindOf(net), net.codesInHex);
}

QVariant TCodeGridModel::Background(int column) const {
    const QPalette palette = QGuiApplication::palette();
    const int n = NetworkOfColumn(column);
    if (n != 0)
        return state_.Network(n).on ? NetworkColour(n, palette) : palette.color(QPalette::Button);
    if (column == event_col::event || !pageEnabled_)
        return palette.color(QPalette::Button);
    return palette.color(QPalette::Base);
}

QVariant TCodeGridModel::Foreground(int column) const {
    const QPalette palette = QGuiApplication::palette();
    // A disabled page greys the text of every column, network columns included.
    if (!pageEnabled_)
        return palette.color(QPalette::Dark);
    return palette.color(column == event_col::event ? QPalette::ButtonText : QPalette::Text);
}

QString TCodeGridModel::CaptionKey(int column) const {
    const int n = NetworkOfColumn(column);
    if (n != 0)
        return column == EventCodeColumn(n) ? QStringLiteral("eventCode")
                                            : QStringLiteral("InputTableRestoreCode");
    // The table's own field name: "event", "typeEvents", "input", "type", "timeout".
    return sourceModel() ? sourceModel()->headerData(column, Qt::Horizontal).toString() : QString();
}

QVariant TCodeGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QIdentityProxyModel::headerData(section, orientation, role);
    // Keys are translated on each call, so Retranslate only has to tell views to ask again.
    return TGLanguage::Instance().Translate(CaptionKey(section));
}

bool TCodeGridModel::setHeaderData(int, Qt::Orientation, const QVariant&, int) {
    return false; // the tables' field names are their column names
}

Qt::ItemFlags TCodeGridModel::flags(const QModelIndex& index) const {
    // The grids never edit in place: the editors do.
    return QIdentityProxyModel::flags(index) & ~Qt::ItemIsEditable;
}

} // namespace r52
