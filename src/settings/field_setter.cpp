/*
 * Applies name=value assignments to a copy of a device's settings image, and stores them only if
 * none is refused. SetFields turns each assignment into a Job that holds its full name, its
 * network and the field inside that network. It sorts network protocol changes first and loads the
 * new protocol's default codes before the other jobs. ApplyJob then dispatches each job to the
 * device or network field tables or to the code and input handlers. The handlers share a Ctx that
 * holds the refusal reason and records, through Touched and the panel pointer, which jobs need
 * catalogue checks afterwards. Checker then judges protocol, account ID, system, subgroup,
 * frequency and panel against the catalogue, and the copy replaces view.settings only when no
 * refusal was collected.
 */
#include "settings/field_setter.h"

#include "settings/access_code.h"
#include "settings/memory_tables.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>

namespace r52 {

namespace {

namespace sl = settings_layout;
using Net = ReportingNetwork;

// Int32 bounds are held as qint64 so that range checks and the negation in ReadNumber (-Int32Min
// is 2147483648) cannot overflow.
constexpr qint64 Int32Min = std::numeric_limits<int32_t>::min();
constexpr qint64 Int32Max = std::numeric_limits<int32_t>::max();
// The largest input delay accepted. Divided by the 20-step unit it gives 60000, which still fits
// the 16-bit stored field.
constexpr int MaxInputDelay = 1200000;
constexpr int SecondsPerMinute = 60;
// Every settings name has this prefix in full form. MakeJob adds it where it is missing and strips
// it to get the field.
constexpr const char* SettingsPrefix = "settings.";

// One assignment at work. `field` is the name inside its network (or after
// "settings."); `net` is set for network fields.
struct Job {
    // The full name after MakeJob, which is how refusals report it.
    QString name;
    // The text after the first '=', untrimmed. Each handler trims it as it needs to.
    QString value;
    QString field;
    std::optional<Net> net;
};

// What the catalogue checks after all assignments must look at, per network.
struct Touched {
    // Each slot points at the last job of the run that set its field successfully; null means the
    // run left the field alone. The pointers refer into SetFields' jobs vector, which is only read
    // after sorting, so they stay valid.
    const Job* protocol = nullptr;
    const Job* accountId = nullptr;
    const Job* system = nullptr;
    const Job* subgroup = nullptr;
    const Job* rf = nullptr;
};

// The assignment being applied: the image, its catalogue, the value.
struct Ctx {
    TSettingsImage& s;
    const TConfigDataModule& cat;
    const Job& job;
    Touched& touched; // of the job's network
    // Shared by all jobs of a run: the last successful panelType job, checked against the
    // catalogue's panel list at the end.
    const Job*& panel;
    QString reason; // set when refused

    // Device-level jobs have no network. They read as network 1, which is also why their Ctx uses
    // network 1's Touched.
    [[nodiscard]] Net N() const { return job.net.value_or(Net::Net1); }
    // A value outside what the field allows.
    bool Refuse(const QString& allowed) {
        reason = QStringLiteral("allowed: ") + allowed;
        return false;
    }
    // A name that cannot be set at all.
    bool Fail(const QString& why) {
        reason = why;
        return false;
    }
};

std::optional<qint64> ReadNumber(const QString& value, qint64 low, qint64 high) {
    // The parser gets the larger magnitude of the two bounds, then the result is checked against
    // low..high. A parse failure and an out-of-range number both give nullopt.
    const auto n = ParseCatalogueSigned(value.trimmed(), std::max(-low, high));
    if (!n || *n < low || *n > high)
        return std::nullopt;
    return n;
}

QString RangeText(qint64 low, qint64 high) {
    return QStringLiteral("a whole number from %1 to %2").arg(low).arg(high);
}

// A number within the fixed range of its field; refused with the range.
std::optional<qint64> Number(Ctx& c, qint64 low, qint64 high) {
    const auto n = ReadNumber(c.job.value, low, high);
    if (!n)
        c.Refuse(RangeText(low, high));
    return n;
}

// Seconds that the window enters as whole minutes.
std::optional<qint64> Minutes(Ctx& c, qint64 low, qint64 high) {
    const auto n = ReadNumber(c.job.value, low, high);
    // For example, testPeriodSeconds allows 60..604800: 120 passes, but 90 is refused although it
    // lies in range.
    if (!n || *n % SecondsPerMinute != 0) {
        c.Refuse(QStringLiteral("seconds from %1 to %2 in whole minutes").arg(low).arg(high));
        return std::nullopt;
    }
    return n;
}

std::optional<bool> Flag(Ctx& c) {
    // The value is trimmed and lower-cased, so " Yes " and "ON" are accepted. Anything else,
    // including empty text, is refused with "yes or no".
    const QString t = c.job.value.trimmed().toLower();
    if (t == u"yes" || t == u"true" || t == u"on" || t == u"1")
        return true;
    if (t == u"no" || t == u"false" || t == u"off" || t == u"0")
        return false;
    c.Refuse(QStringLiteral("yes or no"));
    return std::nullopt;
}

QString ProtocolWords(const TConfigDataModule& cat, int protocol) {
    return QStringLiteral("protocol %1 %2").arg(protocol).arg(cat.ProtocolName(protocol));
}

// The protocols a network may choose: the catalogue's list without its first
// entry, which stands for no choice.
QList<TProtocolEntry> OfferedProtocols(const TConfigDataModule& cat) {
    QList<TProtocolEntry> list = cat.ProtocolList();
    if (!list.isEmpty())
        list.removeFirst();
    return list;
}

// Refusal text listing each offered protocol as a "number name" pair, or saying there are none.
QString OfferedText(const TConfigDataModule& cat) {
    QStringList items;
    for (const TProtocolEntry& p : OfferedProtocols(cat))
        items << QStringLiteral("%1 %2").arg(p.number).arg(p.name);
    return items.isEmpty() ? QStringLiteral("this device offers no protocol")
                           : QStringLiteral("one of ") + items.join(QStringLiteral(", "));
}

// --- fields of the whole device -----------------------------------------

bool SetAccessCode(Ctx& c, bool admin) {
    // A character that the device cannot store is reported by name through Fail. Otherwise the
    // Latin-1 bytes go on to the blank check and the image's setter.
    const QString bad = UnstorableCodeChar(c.job.value);
    if (!bad.isEmpty())
        return c.Fail(QStringLiteral("the device cannot store \"%1\" in an access code; allowed: "
                                     "4 to 6 characters of Western European text (Latin-1), "
                                     "no blanks")
                          .arg(bad));
    const QByteArray code = c.job.value.toLatin1();
    // A blank, or a false result from the setter for code text it does not take, gives the
    // 4-to-6-character refusal, and the image is left unchanged.
    if (code.contains(' ') || !(admin ? c.s.SetAdminCode(code) : c.s.SetUserCode(code)))
        return c.Refuse(QStringLiteral("4 to 6 characters (letters, digits, signs; no blanks)"));
    return true;
}

bool SetRight(Ctx& c, const QString& name) {
    // Finds the name after "rights." in RightFlagList. r.extra picks the ExtraRights byte instead
    // of UserRights, and r.mask gives the bit. A known name with a bad value is refused; an
    // unknown name fails.
    for (const TRightFlag& r : RightFlagList()) {
        if (name != QLatin1String(r.name))
            continue;
        const auto on = Flag(c);
        if (on)
            c.s.SetBit(r.extra ? sl::ExtraRights : sl::UserRights, r.mask, *on);
        return on.has_value();
    }
    return c.Fail(QStringLiteral("no such right (see r52cli show)"));
}

bool SetEventEnable(Ctx& c, const QString& key) {
    // Same lookup for "events.<key>": enableByte 0 selects EventEnables1, any other value
    // EventEnables2, and dataBit is the bit that is set or cleared.
    for (const TEventInfo& e : EventList()) {
        if (key != QLatin1String(e.key))
            continue;
        const auto on = Flag(c);
        if (on)
            c.s.SetBit(e.enableByte == 0 ? sl::EventEnables1 : sl::EventEnables2,
                       static_cast<uint8_t>(e.dataBit), *on);
        return on.has_value();
    }
    return c.Fail(QStringLiteral("no such event (see r52cli show)"));
}

using Apply = std::function<bool(Ctx&)>;

// A flag field through its setter.
Apply FlagField(void (TSettingsImage::*set)(bool)) {
    // Each factory captures a setter and returns an Apply that parses the value, calls the setter
    // only on success and reports whether it did. A refused value leaves the image unchanged.
    return [set](Ctx& c) {
        const auto on = Flag(c);
        if (on)
            (c.s.*set)(*on);
        return on.has_value();
    };
}

// A byte field with a fixed range through its setter.
Apply ByteField(void (TSettingsImage::*set)(uint8_t), int low, int high) {
    return [set, low, high](Ctx& c) {
        const auto n = Number(c, low, high);
        if (n)
            (c.s.*set)(static_cast<uint8_t>(*n));
        return n.has_value();
    };
}

const std::vector<std::pair<QString, Apply>>& DeviceFields() {
    // Built once on first use and looked up by the exact field name after "settings.", e.g.
    // "mci.speedCode".
    static const std::vector<std::pair<QString, Apply>> fields = {
        {"adminCode", [](Ctx& c) { return SetAccessCode(c, true); }},
        {"userCode", [](Ctx& c) { return SetAccessCode(c, false); }},
        {"testMode", ByteField(&TSettingsImage::SetTestMode, 0, 1)},
        {"panelType",
         [](Ctx& c) {
             // Any byte is accepted here. Whether it names a listed panel is judged by
             // Checker::Panel after all jobs have run, which is why c.panel records this job.
             const auto n = Number(c, 0, 255);
             if (n) {
                 c.s.SetPanelType(static_cast<uint8_t>(*n));
                 c.panel = &c.job;
             }
             return n.has_value();
         }},
        {"mci.active", FlagField(&TSettingsImage::SetMciActive)},
        {"mci.hint", FlagField(&TSettingsImage::SetMciHint)},
        {"mci.selfAddress", ByteField(&TSettingsImage::SetMciSelfAddress, 1, 8)},
        {"mci.speedCode", ByteField(&TSettingsImage::SetSpeedCode, 1, 5)},
        {"mci.repeaterId", ByteField(&TSettingsImage::SetMciRepeaterId, 1, 15)},
        {"mci.testMessage",
         [](Ctx& c) {
             // These two flags have no setter of their own; each is a bit of the NetworkFlags
             // byte.
             const auto on = Flag(c);
             if (on)
                 c.s.SetBit(sl::NetworkFlags, sl::MciTestMessage, *on);
             return on.has_value();
         }},
        {"mci.pingMessage",
         [](Ctx& c) {
             const auto on = Flag(c);
             if (on)
                 c.s.SetBit(sl::NetworkFlags, sl::MciPingMessage, *on);
             return on.has_value();
         }},
    };
    return fields;
}

// --- fields of a network -------------------------------------------------

// A per-network flag through its setter.
Apply NetFlag(void (TSettingsImage::*set)(Net, bool)) {
    return [set](Ctx& c) {
        const auto on = Flag(c);
        if (on)
            (c.s.*set)(c.N(), *on);
        return on.has_value();
    };
}

Apply NetByte(void (TSettingsImage::*set)(Net, uint8_t), int low, int high) {
    return [set, low, high](Ctx& c) {
        const auto n = Number(c, low, high);
        if (n)
            (c.s.*set)(c.N(), static_cast<uint8_t>(*n));
        return n.has_value();
    };
}

// With `minutes` set, the value is read as seconds that must be whole minutes.
Apply NetInt(void (TSettingsImage::*set)(Net, int32_t), qint64 low, qint64 high, bool minutes) {
    return [set, low, high, minutes](Ctx& c) {
        const auto n = minutes ? Minutes(c, low, high) : Number(c, low, high);
        if (n)
            (c.s.*set)(c.N(), static_cast<int32_t>(*n));
        return n.has_value();
    };
}

bool SetProtocolName(Ctx& c) {
    // Matches the trimmed value, ignoring case, against the offered protocol names and stores that
    // entry's number. Pass puts this job in the first pass, like "protocol".
    for (const TProtocolEntry& p : OfferedProtocols(c.cat)) {
        if (p.name.compare(c.job.value.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        c.s.SetProtocol(c.N(), static_cast<uint8_t>(p.number));
        c.touched.protocol = &c.job;
        return true;
    }
    return c.Refuse(OfferedText(c.cat));
}

// The account ID as `show` writes accountIdText: in the radix of the
// network's protocol (as the protocol stands after this run's changes).
bool SetAccountIdText(Ctx& c) {
    // Protocol jobs run first, so this reads the protocol as the run leaves it. That protocol's
    // radix sets the base the number is parsed in, with Int32Max as its limit.
    const int protocol = c.s.Protocol(c.N());
    const TRadix radix = c.cat.ProtocolRadix(protocol);
    const auto n = ParseCatalogueNumber(c.job.value.trimmed(), RadixBase(radix), Int32Max);
    if (!n)
        return c.Refuse(QStringLiteral("a number in %1 digits (%2)")
                            .arg(RadixWord(radix), ProtocolWords(c.cat, protocol)));
    c.s.SetAccountId(c.N(), static_cast<int32_t>(*n));
    c.touched.accountId = &c.job;
    return true;
}

// Applies an assignment and remembers that a catalogue check must follow.
Apply Remembered(Apply apply, const Job* Touched::*slot) {
    // The slot is recorded only after the wrapped setter succeeds, so a refused value triggers no
    // catalogue check.
    return [apply = std::move(apply), slot](Ctx& c) {
        if (!apply(c))
            return false;
        c.touched.*slot = &c.job;
        return true;
    };
}

const std::vector<std::pair<QString, Apply>>& NetworkFields() {
    // Fields wrapped in Remembered, plus protocolName and accountIdText, mark Touched. Their
    // catalogue limits depend on the final protocol, so they can only be judged after every job
    // has run.
    static const std::vector<std::pair<QString, Apply>> fields = {
        {"on", NetFlag(&TSettingsImage::SetNetworkOn)},
        {"protocol", Remembered(NetByte(&TSettingsImage::SetProtocol, 0, 255), &Touched::protocol)},
        {"protocolName", SetProtocolName},
        {"accountId", Remembered(NetInt(&TSettingsImage::SetAccountId, Int32Min, Int32Max, false),
                                 &Touched::accountId)},
        {"accountIdText", SetAccountIdText},
        {"usesPanelAccount", NetFlag(&TSettingsImage::SetUsesPanelAccount)},
        {"system", Remembered(NetByte(&TSettingsImage::SetSystemCode, 0, 15), &Touched::system)},
        {"subgroup",
         Remembered(NetByte(&TSettingsImage::SetSubgroupCode, 0, 15), &Touched::subgroup)},
        {"identification", NetByte(&TSettingsImage::SetIdentification, 0, 2)},
        {"rf",
         Remembered(NetInt(&TSettingsImage::SetRadioFrequency, 0, Int32Max, false), &Touched::rf)},
        {"radioKey", NetInt(&TSettingsImage::SetRadioKey, Int32Min, Int32Max, false)},
        {"power",
         [](Ctx& c) {
             // Only 2 or 3 is accepted; the refusal text gives the watts of each.
             const auto n = ReadNumber(c.job.value, 2, 3);
             if (!n)
                 return c.Refuse(QStringLiteral("2 (1.5 W) or 3 (5 W)"));
             c.s.SetRadioPower(c.N(), static_cast<uint8_t>(*n));
             return true;
         }},
        {"eventRepetitions", NetByte(&TSettingsImage::SetEventRepetitions, 1, 8)},
        {"codeRepetitions", NetByte(&TSettingsImage::SetCodeRepetitions, 1, 8)},
        {"testRepetitions", NetByte(&TSettingsImage::SetTestRepetitions, 1, 8)},
        {"testPeriodSeconds", NetInt(&TSettingsImage::SetTestPeriodSeconds, SecondsPerMinute,
                                     TestPeriodMaxHours * 3600, true)},
        {"testDelayHours", NetInt(&TSettingsImage::SetTestDelayHours, 0, TestDelayMaxHours, false)},
        {"pingPeriodSeconds",
         NetInt(&TSettingsImage::SetPingPeriodSeconds, 0, PingMaxMinutes * SecondsPerMinute, true)},
        {"testSendWhenNoEvent", NetFlag(&TSettingsImage::SetTestSendWhenNoEvent)},
    };
    return fields;
}

// --- codes and inputs ----------------------------------------------------

struct CodeForm {
    CodeKind kind;
    int digits;
};

CodeForm FormOf(const Ctx& c) {
    // Code kind and digit count come from the catalogue for the protocol the network has in the
    // image now. A catalogue kind outside 1..3 becomes a CodeKind with no named value.
    const int protocol = c.s.Protocol(c.N());
    return {static_cast<CodeKind>(c.cat.ProtocolCodeKind(protocol)),
            c.cat.ProtocolDigits(protocol)};
}

QString CodeFormText(const Ctx& c) {
    const CodeForm f = FormOf(c);
    const QString protocol = ProtocolWords(c.cat, c.s.Protocol(c.N()));
    // The switch has no default case, so kinds outside 1..3 reach the final return.
    switch (f.kind) {
    case CodeKind::Byte:
        return QStringLiteral("a number from 0 to 255 (code kind 1 of %1)").arg(protocol);
    case CodeKind::ContactId:
        return QStringLiteral("a code like E130 01 015: E, R or P, three hex digits, blank, two, "
                              "blank, three (code kind 2 of %1)")
            .arg(protocol);
    case CodeKind::HexDigits:
        return QStringLiteral("exactly %1 hex digits (code kind 3 of %2)")
            .arg(f.digits)
            .arg(protocol);
    }
    return QStringLiteral("a number of up to three digits (%1)").arg(protocol);
}

std::optional<EventCodeBytes> Code(Ctx& c) {
    const CodeForm f = FormOf(c);
    // The value is upper-cased again before conversion. That way a lower-case "e", "r" or "p"
    // stores its qualifier rather than qualifier 0.
    if (!IsEventCodeText(c.job.value, f.kind, f.digits)) {
        c.Refuse(CodeFormText(c));
        return std::nullopt;
    }
    return EventCodeFromText(c.job.value.toUpper(), f.kind);
}

// "codes.<event key>.event" or ".restore".
bool SetEventCode(Ctx& c, const QString& key, bool restore) {
    for (const TNetworkCode& e : NetworkCodeList()) {
        // The event or restore slot of the entry is chosen. A slot equal to NoRestore is skipped,
        // so "codes.<key>.restore" for an event without a restore ends in "no such event code".
        const int which = restore ? e.restore : e.event;
        if (key != QLatin1String(e.key) || which == TNetworkCode::NoRestore)
            continue;
        const auto code = Code(c);
        if (code)
            SetNetworkCode(c.s, c.N(), which, restore, *code);
        return code.has_value();
    }
    return c.Fail(QStringLiteral("no such event code (see r52cli show)"));
}

// "inputs.IN<k>.<part>"; type and delay exist for network 1 only.
bool SetInputField(Ctx& c, int number, const QString& part) {
    // Rows beyond the five the image holds carry nothing.
    const int rows = std::min(DeviceInputRows(c.cat), static_cast<int>(sl::InputCount));
    // number comes from the single digit the input pattern allows. 0, or any number above rows, is
    // refused; for example IN6 with five rows.
    if (number < 1 || number > rows)
        return c.Refuse(QStringLiteral("an input of IN1 to IN%1 (the device has %1)").arg(rows));
    const auto index = static_cast<std::size_t>(number - 1);
    // Read-modify-write: only the named part of the entry changes before SetInput stores it back.
    InputEntry entry = c.s.Input(c.N(), index);
    const bool net1 = c.N() == Net::Net1;
    // For network 2, "type" and "delay" reach the final else and fail as no such input field.
    if (part == u"event" || part == u"restore") {
        const auto code = Code(c);
        if (!code)
            return false;
        (part == u"event" ? entry.eventCode : entry.restoreCode) = *code;
    } else if (net1 && part == u"type") {
        const auto n = ReadNumber(c.job.value, 0, 3);
        if (!n)
            return c.Refuse(QStringLiteral("0 (none), 1 (NC), 2 (NO) or 3 (EOL)"));
        entry.type = static_cast<uint8_t>(*n);
    } else if (net1 && part == u"delay") {
        // 0 is what an unused input holds; the image keeps delays in steps of 20.
        const auto n = ReadNumber(c.job.value, 0, MaxInputDelay);
        // For example, 1000 stores 50, while 1010 is refused because it is not a multiple of the
        // unit. 1200000 is the largest delay accepted.
        if (!n || *n % sl::InputTimeoutUnit != 0)
            return c.Refuse(QStringLiteral("0 to %1 in steps of %2")
                                .arg(MaxInputDelay)
                                .arg(sl::InputTimeoutUnit));
        entry.timeoutStored = InputTimeoutToStored(static_cast<int>(*n));
    } else {
        return c.Fail(QStringLiteral("no such input field (see r52cli show)"));
    }
    c.s.SetInput(c.N(), index, entry);
    return true;
}

// Fields that `show` lists but that follow from others or are not settings.
QString WhyNotSettable(const Job& job) {
    // Device and file names are judged by their full name, everything else by field. So "raw" or
    // "checksum" is refused at device level and in either network.
    const QString& full = job.name;
    const QString& field = job.field;
    if (full.startsWith(QLatin1String("device.")) || full == u"profileText" ||
        full == u"accessCode")
        return QStringLiteral("it describes the device or the file, not its settings");
    if (field == u"dateStamp")
        return QStringLiteral("every write stamps it");
    if (field == u"raw" || field == u"checksum" || field == u"checksumValid" ||
        field == u"panelName" || field == u"mci.speedBaud" || field == u"codeKind" ||
        field == u"codeDigits")
        return QStringLiteral("it follows from other fields");
    // Network 1's pingSendWhenNoEvent passes here. ApplyNetworkJob sets it before consulting the
    // table, which has no entry for it.
    if (field == u"pingSendWhenNoEvent" && job.net == Net::Net2)
        return QStringLiteral("network 2 keeps it in the bit of settings.events.centralUnitCode; "
                              "set that");
    return {};
}

bool ApplyNetworkJob(Ctx& c) {
    // Both patterns are compiled once. IN(\d) takes one digit, so "IN10" matches neither pattern
    // and fails as no such field.
    static const QRegularExpression code(QStringLiteral("^codes\\.(\\w+)\\.(event|restore)$"));
    static const QRegularExpression input(QStringLiteral("^inputs\\.IN(\\d)\\.(\\w+)$"));
    const QString& f = c.job.field;
    if (f == u"pingSendWhenNoEvent" && c.N() == Net::Net1) {
        const auto on = Flag(c);
        if (on)
            c.s.SetPingSendWhenNoEvent(Net::Net1, *on);
        return on.has_value();
    }
    for (const auto& [name, apply] : NetworkFields())
        if (f == name)
            return apply(c);
    // Exact table names are tried first, then event-code names, then input names.
    if (const auto m = code.match(f); m.hasMatch())
        return SetEventCode(c, m.captured(1), m.captured(2) == u"restore");
    if (const auto m = input.match(f); m.hasMatch())
        return SetInputField(c, m.captured(1).toInt(), m.captured(2));
    return c.Fail(QStringLiteral("no such field (see r52cli show)"));
}

bool ApplyJob(Ctx& c) {
    const QString why = WhyNotSettable(c.job);
    if (!why.isEmpty())
        return c.Fail(QStringLiteral("cannot be set: ") + why);
    if (c.job.net)
        return ApplyNetworkJob(c);
    const QString& f = c.job.field;
    // mid(7) strips "rights." or "events.", both of which are seven characters.
    if (f.startsWith(QLatin1String("rights.")))
        return SetRight(c, f.mid(7));
    if (f.startsWith(QLatin1String("events.")))
        return SetEventEnable(c, f.mid(7));
    for (const auto& [name, apply] : DeviceFields())
        if (f == name)
            return apply(c);
    return c.Fail(QStringLiteral("no such field (see r52cli show)"));
}

Job MakeJob(const TFieldAssignment& a) {
    static const QRegularExpression network(QStringLiteral("^settings\\.network([12])\\.(.+)$"));
    Job job{a.name.trimmed(), a.value, {}, std::nullopt};
    // These names describe things outside the settings and keep their form. Every other name gets
    // "settings.", so "network1.on" and "settings.network1.on" become the same job.
    const bool other = job.name.startsWith(QLatin1String("device.")) ||
                       job.name == u"profileText" || job.name == u"accessCode";
    if (!other && !job.name.startsWith(QLatin1String(SettingsPrefix)))
        job.name.prepend(QLatin1String(SettingsPrefix));
    job.field = job.name.startsWith(QLatin1String(SettingsPrefix))
                    ? job.name.mid(static_cast<qsizetype>(std::strlen(SettingsPrefix)))
                    : job.name;
    // For example, "network2.on" becomes name "settings.network2.on" with net Net2 and field "on";
    // "rights.x" keeps no network and has field "rights.x".
    if (const auto m = network.match(job.name); m.hasMatch()) {
        job.net = m.captured(1) == u"1" ? Net::Net1 : Net::Net2;
        job.field = m.captured(2);
    }
    return job;
}

// Protocol changes go first: codes and account ID texts are read in the
// protocol the network will have.
int Pass(const Job& job) {
    // Only network protocol jobs get pass 0. The stable_sort in SetFields keeps the given order
    // within each pass.
    return job.net && (job.field == u"protocol" || job.field == u"protocolName") ? 0 : 1;
}

// --- checks against the catalogue after every assignment -----------------

class Checker {
public:
    Checker(const TSettingsImage& s, const TConfigDataModule& cat, std::vector<TFieldRefusal>& out)
        : s_(s), cat_(cat), out_(out) {}

    void Network(Net n, const Touched& t) {
        const int protocol = s_.Protocol(n);
        const QString prefix = QStringLiteral("settings.network%1.").arg(NetworkIndex(n) + 1);
        // The protocol is checked first. If the run set a protocol the device does not offer, the
        // network's other checks are skipped.
        if (t.protocol && !Offered(protocol)) {
            // Nothing else can be judged against a protocol the device lacks.
            Refuse(t.protocol, prefix + "protocol", QString::number(protocol), OfferedText(cat_));
            return;
        }
        const qint64 low = cat_.AccountIdLow(protocol);
        const qint64 high = cat_.AccountIdHigh(protocol);
        const qint64 id = s_.AccountId(n);
        // The account ID is checked when the run set the protocol or the ID. If only the protocol
        // was set, t.accountId is null and Refuse names the field as it stands, with a hint.
        if ((t.protocol || t.accountId) && (id < low || id > high))
            Refuse(t.accountId, prefix + "accountId", QString::number(id),
                   QStringLiteral("%1 to %2 (%3; in %4 digits %5 to %6)")
                       .arg(low)
                       .arg(high)
                       .arg(ProtocolWords(cat_, protocol), RadixWord(cat_.ProtocolRadix(protocol)),
                            Radix(low, protocol), Radix(high, protocol)));
        CheckList(t.protocol, t.system, prefix + "system", s_.SystemCode(n), cat_.Systems(protocol),
                  QStringLiteral("systems"), protocol);
        CheckList(t.protocol, t.subgroup, prefix + "subgroup", s_.SubgroupCode(n),
                  cat_.Subgroups(protocol), QStringLiteral("subgroups"), protocol);
        if (t.rf)
            Frequency(t.rf, s_.RadioFrequency(n));
    }

    // The panel passes as soon as a listed panel has the image's type; otherwise every listed
    // panel goes into the refusal text.
    void Panel(const Job* job) {
        if (job == nullptr)
            return;
        QStringList numbers;
        for (const TPanelEntry& p : cat_.PanelList()) {
            if (p.number == s_.PanelType())
                return;
            numbers << QStringLiteral("%1 %2").arg(p.number).arg(p.name);
        }
        Refuse(job, job->name, job->value,
               numbers.isEmpty() ? QStringLiteral("this device lists no panels")
                                 : QStringLiteral("one of ") + numbers.join(QStringLiteral(", ")));
    }

private:
    [[nodiscard]] bool Offered(int protocol) const {
        const auto list = OfferedProtocols(cat_);
        return std::any_of(list.begin(), list.end(),
                           [protocol](const TProtocolEntry& p) { return p.number == protocol; });
    }

    // Formats a bound in the protocol's radix, upper case, for the refusal text.
    [[nodiscard]] QString Radix(qint64 v, int protocol) const {
        return QString::number(v, RadixBase(cat_.ProtocolRadix(protocol))).toUpper();
    }

    // A value of a catalogue list: checked when set, and after a protocol
    // change when the new protocol has such a list.
    void CheckList(const Job* protocolJob, const Job* job, const QString& name, int value,
                   const QList<TValueItem>& items, const QString& what, int protocol) {
        // Skips when the run touched neither the field nor the protocol, or only the protocol and
        // the new protocol lists no values. A value set explicitly against an empty list is
        // refused with "offers no".
        if (job == nullptr && (protocolJob == nullptr || items.isEmpty()))
            return;
        QStringList values;
        for (const TValueItem& item : items) {
            if (item.value == value)
                return;
            values << QString::number(item.value);
        }
        Refuse(
            job, name, QString::number(value),
            values.isEmpty()
                ? QStringLiteral("%1 offers no %2").arg(ProtocolWords(cat_, protocol), what)
                : QStringLiteral("one of %1 (the %2 of %3)")
                      .arg(values.join(QStringLiteral(", ")), what, ProtocolWords(cat_, protocol)));
    }

    void Frequency(const Job* job, qint64 hz) {
        const qint64 low = cat_.FrequencyLow();
        const qint64 high = cat_.FrequencyHigh();
        // A negative bound means the catalogue gives no range, so any frequency set is refused.
        if (low < 0 || high < 0)
            Refuse(job, job->name, job->value,
                   QStringLiteral("the file's catalogue gives this device no frequency range"));
        else if (hz < low || hz > high)
            Refuse(job, job->name, job->value,
                   QStringLiteral("%1 to %2 Hz (the device's range)").arg(low).arg(high));
    }

    // A field the run set is named as given; one that a protocol change made
    // invalid is named as it stands, with a hint.
    void Refuse(const Job* job, const QString& name, const QString& current,
                const QString& allowed) {
        if (job != nullptr)
            out_.push_back({job->name, job->value, QStringLiteral("allowed: ") + allowed});
        else
            out_.push_back(
                {name, current,
                 QStringLiteral("allowed: %1 after the protocol change; set it too").arg(allowed)});
    }

    const TSettingsImage& s_;
    const TConfigDataModule& cat_;
    std::vector<TFieldRefusal>& out_;
};

// --- default codes after a protocol change --------------------------------

// Every code field of network `n` by its name inside the network.
QStringList CodeFieldNames(const TConfigDataModule& cat) {
    // Names match Job::field, so ApplyProtocolDefaults can strike out the ones the run gives.
    QStringList names;
    for (const TNetworkCode& e : NetworkCodeList()) {
        names << QStringLiteral("codes.%1.event").arg(QLatin1String(e.key));
        if (e.restore != TNetworkCode::NoRestore)
            names << QStringLiteral("codes.%1.restore").arg(QLatin1String(e.key));
    }
    const int rows = std::min(DeviceInputRows(cat), static_cast<int>(sl::InputCount));
    for (int k = 1; k <= rows; ++k)
        names << QStringLiteral("inputs.IN%1.event").arg(k)
              << QStringLiteral("inputs.IN%1.restore").arg(k);
    return names;
}

// The window's defaults load: event and restore codes of the protocol's
// sections ("0" when a key is missing); a restore of "-" leaves the code.
void LoadDefaultCodes(TSettingsImage& s, Net n, const TConfigDataModule& cat,
                      const TConfigDataModule& defaults) {
    // Defaults are looked up by protocol name and converted in that protocol's code kind,
    // upper-cased first as Code does.
    const int protocol = s.Protocol(n);
    const QString name = cat.ProtocolName(protocol);
    const auto kind = static_cast<CodeKind>(cat.ProtocolCodeKind(protocol));
    const auto bytes = [kind](const QString& text) {
        return EventCodeFromText(text.toUpper(), kind);
    };
    for (const TNetworkCode& e : NetworkCodeList()) {
        const QString key = QLatin1String(e.key);
        SetNetworkCode(s, n, e.event, false,
                       bytes(defaults.DefaultEventCode(EventCodesPrefix, name, key)));
        const QString restore = defaults.DefaultRestoreCode(EventCodesPrefix, name, key);
        // Event codes are always overwritten. A restore code is written only when the event has a
        // restore slot and the default is not "-".
        if (e.restore != TNetworkCode::NoRestore && restore != QLatin1String(NoRestoreCode))
            SetNetworkCode(s, n, e.restore, true, bytes(restore));
    }
    const int rows = std::min(DeviceInputRows(cat), static_cast<int>(sl::InputCount));
    // Both codes of each input row are overwritten; input defaults get no "-" check.
    for (int k = 1; k <= rows; ++k) {
        const auto index = static_cast<std::size_t>(k - 1);
        InputEntry entry = s.Input(n, index);
        entry.eventCode = bytes(defaults.DefaultEventCode(InputsPrefix, name, QString::number(k)));
        entry.restoreCode =
            bytes(defaults.DefaultRestoreCode(InputsPrefix, name, QString::number(k)));
        s.SetInput(n, index, entry);
    }
}

// After the protocol changes of a run and before its codes: a network whose
// protocol changed takes the new protocol's default codes, or, without a
// catalogue, must have every code given in the run.
void ApplyProtocolDefaults(TSettingsImage& s, const TSettingsImage& before,
                           const TConfigDataModule& cat, const TConfigDataModule* defaults,
                           const std::vector<Job>& jobs, const std::array<Touched, 2>& touched,
                           std::vector<TFieldRefusal>& refusals) {
    for (const Net n : {Net::Net1, Net::Net2}) {
        // Skips a network whose protocol was not set in the run, equals the protocol before the
        // run, or has no catalogue name. Checker refuses an unoffered protocol later.
        const Job* protocolJob = touched[NetworkIndex(n)].protocol;
        const int protocol = s.Protocol(n);
        if (protocolJob == nullptr || protocol == before.Protocol(n) ||
            cat.ProtocolName(protocol).isEmpty())
            continue;
        if (defaults != nullptr) {
            LoadDefaultCodes(s, n, cat, *defaults);
            continue;
        }
        // Without a defaults catalogue, each code field of the network must appear among the run's
        // jobs, matched by field name alone. Any that remain are listed in one refusal against the
        // protocol job, and that refusal blocks the commit.
        QStringList missing = CodeFieldNames(cat);
        for (const Job& job : jobs)
            if (job.net == n)
                missing.removeAll(job.field);
        if (!missing.isEmpty())
            refusals.push_back(
                {protocolJob->name, protocolJob->value,
                 QStringLiteral("the default codes of %1 cannot be loaded (no default-codes "
                                "catalogue, Settings/defaults.dfl); give every code of the "
                                "network in its code kind too, missing: %2")
                     .arg(ProtocolWords(cat, protocol), missing.join(QStringLiteral(", ")))});
    }
}

} // namespace

std::optional<TFieldAssignment> ParseAssignment(const QString& text) {
    // eq <= 0 rejects text without '=' (indexOf gives -1) and text starting with '='. The value is
    // everything after the first '=', untrimmed, so "a=b=c" gives name "a" and value "b=c".
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0 || text.left(eq).trimmed().isEmpty())
        return std::nullopt;
    return TFieldAssignment{text.left(eq).trimmed(), text.mid(eq + 1)};
}

std::vector<TFieldRefusal> SetFields(TConfigView& view,
                                     const std::vector<TFieldAssignment>& changes,
                                     const TConfigDataModule* defaults) {
    // jobs is built and sorted once, then only read, because Touched, panel and the refusals keep
    // pointers into it.
    std::vector<Job> jobs;
    for (const TFieldAssignment& a : changes)
        jobs.push_back(MakeJob(a));
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return Pass(a) < Pass(b); });
    // All work is done on a copy, so a run with any refusal leaves view.settings as it was.
    TSettingsImage s = view.settings;
    std::array<Touched, 2> touched{};
    const Job* panel = nullptr;
    std::vector<TFieldRefusal> refusals;
    bool defaultsDone = false;
    for (const Job& job : jobs) {
        // Default codes load between pass 0 and pass 1, so codes given in the run overwrite the
        // defaults rather than the reverse.
        if (!defaultsDone && Pass(job) > 0) {
            ApplyProtocolDefaults(s, view.settings, view.catalogue, defaults, jobs, touched,
                                  refusals);
            defaultsDone = true;
        }
        // Device jobs use network 1's Touched; their handlers never set it.
        Ctx c{s, view.catalogue, job, touched[NetworkIndex(job.net.value_or(Net::Net1))], panel,
              {}};
        if (!ApplyJob(c))
            refusals.push_back({job.name, job.value, c.reason});
    }
    // A run of only protocol jobs never reaches pass 1, so the defaults load here. With no jobs,
    // nothing is touched and nothing loads.
    if (!defaultsDone)
        ApplyProtocolDefaults(s, view.settings, view.catalogue, defaults, jobs, touched, refusals);
    // The catalogue checks run on the final image, so a protocol change and the fields that depend
    // on it are judged together.
    Checker check(s, view.catalogue, refusals);
    check.Network(Net::Net1, touched[0]);
    check.Network(Net::Net2, touched[1]);
    check.Panel(panel);
    // All or nothing: the image is stored only when neither the handlers nor the checks refused
    // anything.
    if (refusals.empty())
        view.settings = s;
    return refusals;
}

QString FullFieldName(const QString& name) {
    // The full name that refusals use, e.g. "network1.on" gives "settings.network1.on".
    return MakeJob({name, {}}).name;
}

QString WhyNotSettableField(const TConfigView& view, const QString& name) {
    // Judges the name only, with no value: it is settable when it is not excluded and ListFields
    // lists it under its full name.
    const Job job = MakeJob({name, {}});
    const QString why = WhyNotSettable(job);
    if (!why.isEmpty())
        return QStringLiteral("cannot be set: ") + why;
    for (const TNamedField& field : ListFields(view))
        if (field.name == job.name)
            return {};
    return QStringLiteral("no such field (see r52cli show)");
}

QString RefusalLine(const TFieldRefusal& refusal) {
    // One line per refusal: "name=value refused; reason".
    return QStringLiteral("%1=%2 refused; %3").arg(refusal.name, refusal.value, refusal.reason);
}

} // namespace r52
