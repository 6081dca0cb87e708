/*
 * Moves a handler record's fields to and from what shows them, through per-binding routines. A
 * binder is created with `Create`, which hands it to its owner, and each `ShowField`, `AfterShow`
 * or `CollectField` call runs the matching stored routine on it. The event-node routines find
 * their row in the event codes table by the node's field name, and the input-block routines map
 * one input-table row to each fixed-size entry of an input block. Code bytes are converted through
 * a `TCodeForm` chosen per network, and collecting keeps a field's bytes whenever its cell still
 * shows what the field holds.
 */
#include "settings/data_binding.h"

#include "settings/memory_tables.h"
#include "settings/settings_bindings.h"
#include "settings/settings_layout.h"

#include <QStandardItemModel>
#include <QStringList>
#include <algorithm>

namespace r52 {

namespace {

namespace sl = settings_layout;

const QString Yes = QStringLiteral("Yes");
const QString No = QStringLiteral("No");

// Copies at most one code's worth of bytes; a shorter field leaves the remaining code bytes zero.
EventCodeBytes CodeAt(std::span<const uint8_t> field) {
    EventCodeBytes code{};
    std::copy_n(field.begin(), std::min(field.size(), code.size()), code.begin());
    return code;
}

// With no gate function the gate counts as open.
bool Open(const TBindingTables& t) {
    return !t.reportingGate || t.reportingGate();
}

// Without a `codeForm` function every network gets the default form.
TCodeForm FormOf(const TBindingTables& t, int network, const R52DataBinder& b) {
    return t.codeForm ? t.codeForm(network, b.Owner().Record()) : TCodeForm{};
}

// The event codes table row of a node's field, or -1.
int EventRow(const TBindingTables& t, const QString& field) {
    if (!t.eventCodes)
        return -1;
    // The field name is translated before the lookup, so the table's "event" column holds
    // translated names.
    const QString event = t.translate ? t.translate(field) : field;
    return LocateRow(*t.eventCodes, QStringLiteral("event"), event);
}

// Returns the row's "dataBit" value, used directly as a mask on the field's first byte. With no
// table or no row the mask is 0, so Show reads "No" and Collect leaves the byte unchanged.
int OnOffBit(const TBindingTables& t, const QString& field) {
    if (!t.onOff)
        return 0;
    const int row = LocateRow(*t.onOff, QStringLiteral("fieldName"), field);
    return row < 0 ? 0 : FieldValue(*t.onOff, row, QStringLiteral("dataBit")).toInt();
}

// For example, a restore node of network 2 gives "restoreCode2", and an event node of network 1
// gives "eventCode1".
QString CodeColumn(const TNodeName& n) {
    return QStringLiteral("%1Code%2")
        .arg(n.restore ? QStringLiteral("restore") : QStringLiteral("event"))
        .arg(n.network);
}

// Only the block at the second input-block offset is network 2; any other offset is treated as
// network 1.
int NetworkOfBlock(const R52DataBinder& b) {
    return b.Row().offset == sl::InputBlock[1] ? 2 : 1;
}

// Entry i starts i * InputEntrySize bytes into the field.
std::span<uint8_t> Entry(const R52DataBinder& b, int i) {
    return b.Field().subspan(static_cast<std::size_t>(i) * sl::InputEntrySize, sl::InputEntrySize);
}

int EntryCount(const QStandardItemModel& inputs) {
    return std::min(inputs.rowCount(), MaxInputRows);
}

} // namespace

// "door_1" gives field "door", on/off, network 1. "door_0_2_1" gives field "door", the restore
// code of network 2. Names without exactly four parts keep network 1 and event code, and any
// network text other than "2" means 1.
TNodeName ParseNodeName(const QString& name) {
    const QStringList parts = name.split(u'_');
    TNodeName n;
    n.field = parts.value(0);
    n.onOff = parts.value(1) == QLatin1String("1");
    if (parts.size() == 4) {
        n.network = parts[2] == QLatin1String("2") ? 2 : 1;
        n.restore = parts[3] == QLatin1String("1");
    }
    return n;
}

R52DataBinder::R52DataBinder(R52DataHandler& owner, const TBindingRow& row, Routine show,
                             Routine collect, Routine afterShow)
    : owner_(owner), row_(row), show_(std::move(show)), collect_(std::move(collect)),
      afterShow_(std::move(afterShow)) {
    // A node object exists only for Node-shown rows that have a target; `TargetName` then returns
    // empty.
    if (row.show == TBindRoutine::Node && row.target)
        node_ = std::make_unique<TStringObject>(QString::fromLatin1(row.target));
}

// The constructor is private, so every binder goes through here and ends up owned by `owner`. The
// returned reference points at the object now held in the owner's list.
R52DataBinder& R52DataBinder::Create(R52DataHandler& owner, const TBindingRow& row, Routine show,
                                     Routine collect, Routine afterShow) {
    std::unique_ptr<R52DataBinder> binder(
        new R52DataBinder(owner, row, std::move(show), std::move(collect), std::move(afterShow)));
    R52DataBinder& ref = *binder;
    owner.AddBinding(std::move(binder));
    return ref;
}

uint8_t R52DataBinder::Kind() const {
    return row_.kind;
}

QString R52DataBinder::TargetName() const {
    // Nodes, the input block and target-less rows have no control name.
    if (node_ || !row_.target || row_.kind == binding_kind::InputBlock)
        return {};
    return QString::fromLatin1(row_.target);
}

std::span<uint8_t> R52DataBinder::Field() const {
    // The offset is clamped to FrameMaxDataSize before taking the subspan.
    return owner_.Record().DataArea().subspan(std::min(row_.offset, FrameMaxDataSize));
}

void R52DataBinder::ShowField() {
    if (show_)
        show_(*this);
}

void R52DataBinder::AfterShow() {
    if (afterShow_)
        afterShow_(*this);
}

void R52DataBinder::CollectField() {
    if (collect_)
        collect_(*this);
}

QString CodeText(std::span<const uint8_t> field, const TCodeForm& form) {
    return EventCodeToText(CodeAt(field), form.kind, form.digits);
}

void CollectCodeText(std::span<uint8_t> field, const QString& text, const TCodeForm& form) {
    // An emptied code is stored in its kind's empty form; a text that already
    // reads back from the field leaves the bytes as they are.
    if (field.size() < sl::EventCodeSize || text == CodeText(field, form))
        return;
    // Only the first code's bytes are overwritten; anything after them in the field is kept.
    const EventCodeBytes code = EventCodeFromText(text, form.kind);
    std::copy(code.begin(), code.end(), field.begin());
}

// Shown whatever the gate: a closed gate only keeps the user from changing it.
void ShowEventNode(const TBindingTables& t, const R52DataBinder& b) {
    // A binder without a node parses an empty name, whose field is then looked up as an empty
    // event.
    const TNodeName n = ParseNodeName(b.Node() ? b.Node()->Name() : QString());
    const int row = EventRow(t, n.field);
    if (row < 0)
        return;
    const auto field = b.Field();
    // An on/off node writes "Yes"/"No" to "isOn" and the translated word to "typeEvents"; it has
    // no code column.
    if (n.onOff) {
        const QString on = (field[0] & OnOffBit(t, n.field)) != 0 ? Yes : No;
        SetFieldValue(*t.eventCodes, row, QStringLiteral("isOn"), on);
        SetFieldValue(*t.eventCodes, row, QStringLiteral("typeEvents"),
                      t.translate ? t.translate(on) : on);
        return;
    }
    SetFieldValue(*t.eventCodes, row, CodeColumn(n), CodeText(field, FormOf(t, n.network, b)));
}

void CollectEventNode(const TBindingTables& t, const R52DataBinder& b) {
    // A closed gate leaves the record's bytes exactly as they were.
    if (!Open(t))
        return;
    const TNodeName n = ParseNodeName(b.Node() ? b.Node()->Name() : QString());
    const int row = EventRow(t, n.field);
    if (row < 0)
        return;
    const auto field = b.Field();
    if (n.onOff) {
        const auto bit = static_cast<uint8_t>(OnOffBit(t, n.field));
        // Only the exact untranslated "Yes" sets the bit; any other cell text clears it.
        const bool on = FieldValue(*t.eventCodes, row, QStringLiteral("isOn")).toString() == Yes;
        field[0] = on ? (field[0] | bit) : (field[0] & ~bit);
        return;
    }
    CollectCodeText(field, FieldValue(*t.eventCodes, row, CodeColumn(n)).toString(),
                    FormOf(t, n.network, b));
}

void ShowInputBlock(const TBindingTables& t, const R52DataBinder& b) {
    if (!t.inputs)
        return;
    QStandardItemModel& in = *t.inputs;
    const int net = NetworkOfBlock(b);
    const TCodeForm form = FormOf(t, net, b);
    // Network 1 rebuilds the table with as many rows as it had, named IN1, IN2 and so on. Network
    // 2 only fills its columns in rows it finds by name, so it must be shown after network 1; the
    // reverse order would lose its columns to the row removal here.
    if (net == 1) {
        const int rows = in.rowCount();
        in.removeRows(0, rows);
        for (int i = 0; i < rows; ++i) {
            const int row = AppendEmptyRow(in);
            SetFieldValue(in, row, QStringLiteral("input"), QStringLiteral("IN%1").arg(i + 1));
            // Rows past MaxInputRows get a name but no values.
            if (i >= MaxInputRows)
                continue;
            const auto e = Entry(b, i);
            SetFieldValue(in, row, QStringLiteral("type"), e[sl::InputType]);
            // Bytes 0..1 hold the stored timeout low byte first; for example, 0x2C 0x01 gives 300
            // before conversion.
            SetFieldValue(in, row, QStringLiteral("timeout"),
                          InputTimeoutFromStored(static_cast<uint16_t>(e[0] | (e[1] << 8))));
            SetFieldValue(in, row, QStringLiteral("eventCode1"),
                          CodeText(e.subspan(sl::InputEventCode), form));
            SetFieldValue(in, row, QStringLiteral("restoreCode1"),
                          CodeText(e.subspan(sl::InputRestoreCode), form));
        }
        return;
    }
    for (int i = 0; i < MaxInputRows; ++i) {
        const int row = LocateRow(in, QStringLiteral("input"), QStringLiteral("IN%1").arg(i + 1));
        if (row < 0)
            continue;
        const auto e = Entry(b, i);
        SetFieldValue(in, row, QStringLiteral("eventCode2"),
                      CodeText(e.subspan(sl::InputEventCode), form));
        SetFieldValue(in, row, QStringLiteral("restoreCode2"),
                      CodeText(e.subspan(sl::InputRestoreCode), form));
    }
}

void CollectInputBlock(const TBindingTables& t, const R52DataBinder& b) {
    if (!t.inputs)
        return;
    const QStandardItemModel& in = *t.inputs;
    const int net = NetworkOfBlock(b);
    const TCodeForm form = FormOf(t, net, b);
    const QString eventColumn = QStringLiteral("eventCode%1").arg(net);
    const QString restoreColumn = QStringLiteral("restoreCode%1").arg(net);
    // Table rows are matched to entries by position, not by their "input" name.
    for (int i = 0; i < EntryCount(in); ++i) {
        const auto e = Entry(b, i);
        if (net == 1) {
            const QVariant timeout = FieldValue(in, i, QStringLiteral("timeout"));
            const auto stored = static_cast<uint16_t>(e[0] | (e[1] << 8));
            // The timeout is re-encoded only when the cell differs from what the stored value
            // converts to, so a stored value that does not round-trip stays untouched. A missing
            // cell also leaves the bytes.
            if (timeout.isValid() && timeout.toInt() != InputTimeoutFromStored(stored)) {
                const uint16_t v = InputTimeoutToStored(timeout.toInt());
                e[0] = static_cast<uint8_t>(v & 0xFF);
                e[1] = static_cast<uint8_t>(v >> 8);
            }
            // The type byte is written whenever the cell holds a value.
            const QVariant type = FieldValue(in, i, QStringLiteral("type"));
            if (type.isValid())
                e[sl::InputType] = static_cast<uint8_t>(type.toInt());
        }
        CollectCodeText(e.subspan(sl::InputEventCode), FieldValue(in, i, eventColumn).toString(),
                        form);
        CollectCodeText(e.subspan(sl::InputRestoreCode),
                        FieldValue(in, i, restoreColumn).toString(), form);
    }
}

} // namespace r52
