/*
 * Builds the configuration report as plain tables. BuildConfigReport first turns every named field
 * into a FieldPool, then runs the table builders in a fixed order. Each builder takes the fields
 * it shows out of that shared pool, so a field already taken is skipped by the tables that scan
 * the pool. The final table, whose prefix is empty, collects whatever is still left. A network
 * cell is marked when NetworkDefaults has a factory value for it and the shown value differs from
 * it. The marks are counted only after every table is built, and the legend reports that count.
 */
#include "report/config_report.h"

#include "i18n/g_language.h"
#include "report/report_fields.h"
#include "settings/code_table_rows.h"
#include "settings/event_code.h"
#include "settings/memory_tables.h"

#include <QSet>
#include <optional>

namespace r52 {

namespace {

const QString SettingsPrefix = QStringLiteral("settings.");

QString NetworkPrefix(int n) {
    return QStringLiteral("settings.network%1.").arg(n);
}

// Fields by name; each is taken once, so what no table takes is left over.
class FieldPool {
public:
    // The fields keep ReportFields' order, and that order is the row order of every table that
    // scans All().
    explicit FieldPool(std::vector<TReportField> fields) : fields_(std::move(fields)) {}
    [[nodiscard]] const TReportField* Find(const QString& name) const {
        for (const TReportField& f : fields_)
            if (f.name == name)
                return &f;
        return nullptr;
    }
    // The field's cell, marked when it differs from `factory`; an empty cell
    // when there is no such field.
    TReportCell Take(const QString& name, const std::optional<QString>& factory = {}) {
        const TReportField* f = Find(name);
        if (f == nullptr)
            return {};
        taken_.insert(name);
        // A cell is marked only when a factory value is given and differs from the value. For
        // example, factory "3" and value "5" give a marked cell, while no factory gives an
        // unmarked cell.
        return {f->value, factory && *factory != f->value, name};
    }
    // Drop only records the name, so pool scans such as the final "other" table skip the field.
    void Drop(const QString& name) { taken_.insert(name); }
    [[nodiscard]] bool Taken(const QString& name) const { return taken_.contains(name); }
    [[nodiscard]] const std::vector<TReportField>& All() const { return fields_; }

private:
    std::vector<TReportField> fields_;
    QSet<QString> taken_;
};

// The factory defaults a network's protocol gives: its codes from the
// default-codes catalogue, its repetition counts from the protocol catalogue.
class NetworkDefaults {
public:
    NetworkDefaults(const TConfigView& view, const TConfigDataModule* defaults, int network)
        : view_(view), defaults_(defaults) {
        // Network 2 selects Net2, and any other number selects Net1. The protocol is read once
        // here, so later changes to the view are not seen.
        protocol_ =
            view.settings.Protocol(network == 2 ? ReportingNetwork::Net2 : ReportingNetwork::Net1);
        name_ = view.catalogue.ProtocolName(protocol_);
        kind_ = static_cast<CodeKind>(view.catalogue.ProtocolCodeKind(protocol_));
        digits_ = view.catalogue.ProtocolDigits(protocol_);
    }
    // The default code text of `key` in `prefix`'s section; none when the
    // catalogue has no such section or the code has no restore ("-").
    [[nodiscard]] std::optional<QString> Code(const char* prefix, const QString& key,
                                              bool restore) const {
        // Without a catalogue or without a section for this protocol, nothing is returned, so
        // event and input cells are never marked.
        if (defaults_ == nullptr || !defaults_->HasSection(QLatin1String(prefix) + name_))
            return std::nullopt;
        const QString text = restore
                                 ? defaults_->DefaultRestoreCode(QLatin1String(prefix), name_, key)
                                 : defaults_->DefaultEventCode(QLatin1String(prefix), name_, key);
        if (text == QLatin1String(NoRestoreCode))
            return std::nullopt;
        // The catalogue text is parsed and rewritten in the protocol's code kind and digit count
        // before it is compared with the shown value.
        return EventCodeToText(EventCodeFromText(text, kind_), kind_, digits_);
    }
    // Only the three named fields get a default, and these come from view_.catalogue rather than
    // defaults_. They can therefore mark cells even when no default-codes catalogue is loaded.
    [[nodiscard]] std::optional<QString> Repetitions(const QString& field) const {
        std::optional<int> count;
        if (field == u"eventRepetitions")
            count = view_.catalogue.EventRepetitions(protocol_);
        else if (field == u"codeRepetitions")
            count = view_.catalogue.CodeRepetitions(protocol_);
        else if (field == u"testRepetitions")
            count = view_.catalogue.TestRepetitions(protocol_);
        return count ? std::optional(QString::number(*count)) : std::nullopt;
    }

private:
    // This is a reference: the view must outlive the object. BuildConfigReport meets this by
    // taking the view from source for the whole call.
    const TConfigView& view_;
    const TConfigDataModule* defaults_;
    int protocol_ = 0;
    QString name_;
    CodeKind kind_ = CodeKind::Byte;
    int digits_ = 0;
};

// This state is shared by every table builder. The pool is changed by each builder in turn, so the
// order of the calls decides which table shows a field.
struct Context {
    const TReportSource& source;
    TGLanguage& lang;
    FieldPool pool;
    NetworkDefaults net1;
    NetworkDefaults net2;
    [[nodiscard]] const NetworkDefaults& Net(int n) const { return n == 2 ? net2 : net1; }
    QString T(const QString& key) { return lang.Translate(key); }
};

TReportCell Text(const QString& text) {
    return {text, false, {}};
}

// A row of one setting: its label and value.
void AddSettingRow(Context& c, TReportTable& table, const QString& name) {
    // A field missing from the pool adds no row at all, rather than an empty row.
    const TReportField* f = c.pool.Find(name);
    if (f == nullptr)
        return;
    table.rows.push_back({Text(f->label), c.pool.Take(name)});
}

TReportTable DeviceTable(Context& c) {
    const TConfigView& v = *c.source.view;
    TReportTable t{c.T(QStringLiteral("reportDevice")),
                   {c.T(QStringLiteral("changeField")), c.T(QStringLiteral("reportValue"))},
                   {}};
    // Without a serial number the serial cell is empty.
    const QString serial = v.info.hasSerial ? QString::number(v.info.serial) : QString();
    const std::pair<const char*, QString> identity[] = {{"reportModel", v.info.model},
                                                        {"reportSerial", serial},
                                                        {"SW", v.info.firmwareVersion},
                                                        {"BL", v.info.bootLoaderVersion}};
    for (const auto& [key, value] : identity)
        t.rows.push_back({Text(c.T(QLatin1String(key))), Text(value)});
    for (const char* name : {"dateStamp", "panelType", "testMode", "adminCode", "userCode"})
        AddSettingRow(c, t, SettingsPrefix + QLatin1String(name));
    // The device's information and catalogue are shown above or explain the
    // values; the raw bytes would hold the access codes.
    for (const TReportField& f : c.pool.All())
        if (f.name.startsWith(QLatin1String("device.")) || f.name.endsWith(QLatin1String(".raw")) ||
            f.label.isEmpty())
            c.pool.Drop(f.name);
    return t;
}

// This list splits the network settings. The two NetworkTable calls use complementary predicates,
// so each network-1 setting goes into exactly one of those two tables.
bool IsPeriodic(const QString& field) {
    static const QStringList periodic = {
        QStringLiteral("testRepetitions"),     QStringLiteral("testPeriodSeconds"),
        QStringLiteral("testDelayHours"),      QStringLiteral("pingPeriodSeconds"),
        QStringLiteral("testSendWhenNoEvent"), QStringLiteral("pingSendWhenNoEvent")};
    return periodic.contains(field);
}

// Settings of both networks side by side, one row per setting of network 1
// whose short name `pick` accepts.
TReportTable NetworkTable(Context& c, const QString& title, bool (*pick)(const QString&)) {
    // One row is made per network-1 setting that is not yet taken. Network-2 settings that have no
    // network-1 counterpart stay in the pool for the "other" table.
    TReportTable t{title,
                   {c.T(QStringLiteral("changeField")), c.T(QStringLiteral("network1")),
                    c.T(QStringLiteral("network2"))},
                   {}};
    const QString first = NetworkPrefix(1);
    for (const TReportField& f : c.pool.All()) {
        if (!f.name.startsWith(first) || c.pool.Taken(f.name))
            continue;
        // The short name is the rest of the field name. For example, "settings.network1.protocol"
        // gives "protocol", which is then looked up as "settings.network2.protocol".
        const QString field = f.name.mid(first.size());
        // Codes and inputs are left in the pool for EventTable and InputTable, which lay them out
        // per code.
        if (field.startsWith(QLatin1String("codes.")) ||
            field.startsWith(QLatin1String("inputs.")) || !pick(field))
            continue;
        std::vector<TReportCell> row{Text(f.label)};
        for (int n = 1; n <= 2; ++n)
            row.push_back(c.pool.Take(NetworkPrefix(n) + field, c.Net(n).Repetitions(field)));
        t.rows.push_back(std::move(row));
    }
    return t;
}

QStringList CodeColumns(Context& c) {
    QStringList columns;
    for (const char* key : {"eventCode1", "restoreCode1", "eventCode2", "restoreCode2"})
        columns << c.T(QLatin1String(key));
    return columns;
}

// The columns are the event, its type from "settings.events.<key>", and then event and restore
// codes for networks 1 and 2.
TReportTable EventTable(Context& c) {
    TReportTable t{c.T(QStringLiteral("EventCodes")),
                   QStringList{c.T(QStringLiteral("event")), c.T(QStringLiteral("typeEvents"))} +
                       CodeColumns(c),
                   {}};
    for (const TNetworkCode& code : NetworkCodeList()) {
        const QString key = QString::fromLatin1(code.key);
        std::vector<TReportCell> row{Text(c.T(key)),
                                     c.pool.Take(SettingsPrefix + QStringLiteral("events.") + key)};
        for (int n = 1; n <= 2; ++n) {
            // For example, this gives "settings.network2.codes.<key>.event" and
            // "settings.network2.codes.<key>.restore".
            const QString name = NetworkPrefix(n) + QStringLiteral("codes.") + key;
            row.push_back(
                c.pool.Take(name + ".event", c.Net(n).Code(EventCodesPrefix, key, false)));
            row.push_back(
                c.pool.Take(name + ".restore", c.Net(n).Code(EventCodesPrefix, key, true)));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

TReportTable InputTable(Context& c) {
    TReportTable t{c.T(QStringLiteral("InputReportSettings")),
                   QStringList{c.T(QStringLiteral("input")), c.T(QStringLiteral("type")),
                               c.T(QStringLiteral("timeout"))} +
                       CodeColumns(c),
                   {}};
    // Inputs are numbered from 1 to InputCount inclusive.
    for (std::size_t i = 1; i <= settings_layout::InputCount; ++i) {
        const QString input = QStringLiteral("IN%1").arg(i);
        const QString number = QString::number(i);
        const QString first = NetworkPrefix(1) + QStringLiteral("inputs.") + input + u'.';
        // Type and delay are taken only from network 1, so any network-2 type or delay fields stay
        // in the pool for the "other" table.
        std::vector<TReportCell> row{Text(input), c.pool.Take(first + "type"),
                                     c.pool.Take(first + "delay")};
        for (int n = 1; n <= 2; ++n) {
            const QString name = NetworkPrefix(n) + QStringLiteral("inputs.") + input + u'.';
            // The catalogue key is the bare input number ("3"), while the field name uses "IN3".
            row.push_back(c.pool.Take(name + "event", c.Net(n).Code(InputsPrefix, number, false)));
            row.push_back(c.pool.Take(name + "restore", c.Net(n).Code(InputsPrefix, number, true)));
        }
        t.rows.push_back(std::move(row));
    }
    return t;
}

// One row per setting whose name starts with `prefix`; the first cell is
// the label, or the label's subject when `bySubject` (the rights list under
// "The user may change:").
TReportTable PrefixTable(Context& c, const QString& title, const QString& prefix,
                         bool bySubject = false) {
    TReportTable t{
        title,
        {c.T(bySubject ? QStringLiteral("AllowUserToChange") : QStringLiteral("changeField")),
         c.T(QStringLiteral("reportValue"))},
        {}};
    for (const TReportField& f : c.pool.All()) {
        if (!f.name.startsWith(prefix) || c.pool.Taken(f.name))
            continue;
        // The subject replaces the label only when bySubject is set and the subject is not empty.
        const QString label = bySubject && !f.subject.isEmpty() ? f.subject : f.label;
        t.rows.push_back({Text(label), c.pool.Take(f.name)});
    }
    return t;
}

TReportTable CodeTable(Context& c, const std::vector<CodeTableEntry>& entries) {
    TReportTable t{c.T(QStringLiteral("CIDtoUNI")),
                   {c.T(QStringLiteral("Num")), c.T(QStringLiteral("CID")),
                    c.T(QStringLiteral("UNI")), c.T(QStringLiteral("PELO"))},
                   {}};
    // Rows are numbered from 1 in the order of the entries. The cells of this table are never
    // marked.
    int number = 0;
    for (const CodeTableEntry& e : entries)
        t.rows.push_back({Text(QString::number(++number)), Text(QString::fromLatin1(e.cid)),
                          Text(FormatCodeValue(e.uni, false)),
                          Text(FormatCodeValue(e.pelo, false))});
    return t;
}

QString Legend(Context& c, int marked) {
    const TConfigDataModule* defaults = c.source.defaults;
    // With no catalogue or no sections in it, the legend says that nothing could be compared,
    // whatever count was reached.
    if (defaults == nullptr || defaults->SectionNames().isEmpty())
        return c.T(QStringLiteral("reportNoDefaults"));
    return c.lang.Translate(QStringLiteral("reportMarked"), {QString::number(marked)});
}

// The count covers every cell of every table, including the code table, whose cells are never
// marked.
int CountMarked(const std::vector<TReportTable>& tables) {
    int marked = 0;
    for (const TReportTable& t : tables)
        for (const auto& row : t.rows)
            for (const TReportCell& cell : row)
                marked += cell.marked ? 1 : 0;
    return marked;
}

} // namespace

TConfigReport BuildConfigReport(const TReportSource& source, TGLanguage& lang) {
    const TConfigView& view = *source.view;
    // Both NetworkDefaults objects read their protocol here, once, before any table is built.
    Context c{source, lang, FieldPool(ReportFields(view, lang)),
              NetworkDefaults(view, source.defaults, 1), NetworkDefaults(view, source.defaults, 2)};
    TConfigReport r;
    r.title = c.T(QStringLiteral("reportTitle"));
    r.intro << lang.Translate(QStringLiteral("reportOrigin"), {source.origin})
            << lang.Translate(QStringLiteral("reportMadeAt"),
                              {source.madeAt.toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
    // DeviceTable must come first because its Drop calls keep device information out of the later
    // pool scans.
    r.tables.push_back(DeviceTable(c));
    r.tables.push_back(NetworkTable(c, c.T(QStringLiteral("ReportingMain")),
                                    [](const QString& f) { return !IsPeriodic(f); }));
    r.tables.push_back(NetworkTable(c, c.T(QStringLiteral("periodicMessage")), &IsPeriodic));
    r.tables.push_back(EventTable(c));
    r.tables.push_back(InputTable(c));
    r.tables.push_back(PrefixTable(c, c.T(QStringLiteral("reportRights")),
                                   SettingsPrefix + QStringLiteral("rights."), true));
    r.tables.push_back(
        PrefixTable(c, c.T(QStringLiteral("mci")), SettingsPrefix + QStringLiteral("mci.")));
    // Whatever no table above took: a setting added later still shows.
    TReportTable other = PrefixTable(c, c.T(QStringLiteral("reportOther")), QStringLiteral(""));
    if (!other.rows.empty())
        r.tables.push_back(std::move(other));
    if (source.codeTable != nullptr)
        r.tables.push_back(CodeTable(c, *source.codeTable));
    // Counting runs after all tables exist, because marks are only set while cells are taken.
    r.markedCount = CountMarked(r.tables);
    r.legend = Legend(c, r.markedCount);
    return r;
}

} // namespace r52
