#include "settings/field_table.h"

#include "settings/memory_tables.h"

#include <QJsonArray>
#include <algorithm>
#include <array>

namespace r52 {

namespace {

namespace sl = settings_layout;
using enum TFieldCompare;

constexpr std::array<ReportingNetwork, 2> Networks = {ReportingNetwork::Net1,
                                                      ReportingNetwork::Net2};

QString HexOf(std::span<const uint8_t> bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))
                                   .toHex());
}

QString RadixText(int32_t value, TRadix radix) {
    const auto bits = static_cast<uint32_t>(value);
    switch (radix) {
    case TRadix::Hex:
        return QString::number(bits, 16).toUpper();
    case TRadix::Oct:
        return QString::number(bits, 8);
    case TRadix::Dec:
        break;
    }
    return QString::number(value);
}

// Builds the table in order; `prefix` is prepended to every name.
class FieldList {
public:
    explicit FieldList(std::vector<TNamedField>& out) : out_(out) {}
    void Add(const QString& name, const QJsonValue& value, TFieldCompare compare = Always) {
        out_.push_back({prefix_ + name, value, compare, {}});
    }
    void AddCode(const QString& name, const QString& text, const EventCodeBytes& code) {
        out_.push_back({prefix_ + name, text, Always,
                        QByteArray(reinterpret_cast<const char*>(code.data()), code.size())});
    }
    void SetPrefix(const QString& prefix) { prefix_ = prefix; }

private:
    std::vector<TNamedField>& out_;
    QString prefix_;
};

constexpr std::array<TRightFlag, 10> RightFlags = {{
    {"accountId", false, sl::RightAccountId},
    {"system", false, sl::RightSystem},
    {"protocol", false, sl::RightProtocol},
    {"rf", false, sl::RightRf},
    {"reporting", false, sl::RightReporting},
    {"bothNetworks", false, sl::RightBothNetworks},
    {"cidToUni", false, sl::RightCidToUni},
    {"power", false, sl::RightPower},
    {"reportRepetition", true, sl::ExtraRightReportRepetition},
    {"identification", true, sl::ExtraRightIdentification},
}};

constexpr int CentralUnit = TNetworkCode::CentralUnit;
constexpr std::array<TNetworkCode, 8> NetworkCodes = {{
    {"test", static_cast<int>(NetworkEvent::Test), TNetworkCode::NoRestore},
    {"lowBatteryCode", static_cast<int>(NetworkEvent::LowBattery),
     static_cast<int>(NetworkEvent::LowBatteryRestore)},
    {"SleepModeCode", static_cast<int>(NetworkEvent::SleepMode), TNetworkCode::NoRestore},
    {"ParametersChangedCode", static_cast<int>(NetworkEvent::ParametersChanged),
     TNetworkCode::NoRestore},
    {"specialCode", static_cast<int>(NetworkEvent::Special), TNetworkCode::NoRestore},
    {"errorCode", static_cast<int>(NetworkEvent::Error), TNetworkCode::NoRestore},
    {"mciErrorCode", static_cast<int>(NetworkEvent::MciError),
     static_cast<int>(NetworkEvent::MciErrorRestore)},
    {"centralUnitCode", CentralUnit, CentralUnit},
}};

struct CodeForm {
    CodeKind kind = CodeKind::Byte;
    int digits = 0;
    [[nodiscard]] QString Text(const EventCodeBytes& code) const {
        return EventCodeToText(code, kind, digits);
    }
};

void AddDevice(FieldList& f, const TConfigView& v) {
    f.SetPrefix(QStringLiteral("device."));
    f.Add("serial",
          v.info.hasSerial ? QJsonValue(static_cast<qint64>(v.info.serial)) : QJsonValue());
    f.Add("model", v.info.model);
    f.Add("firmware", v.info.firmwareVersion);
    f.Add("bootloader", v.info.bootLoaderVersion);
    f.Add("profile", QString::fromLatin1(v.info.profileText));
    f.Add("raw", HexOf(v.infoFrame.Data()), Fallback);
    f.SetPrefix({});
    const qsizetype nul = v.profileText.indexOf('\0');
    f.Add("profileText", QString::fromLatin1(nul < 0 ? v.profileText : v.profileText.left(nul)));
    f.Add("accessCode", QString::fromLatin1(v.accessCode));
}

void AddGeneral(FieldList& f, const TConfigView& v) {
    const TSettingsImage& s = v.settings;
    const auto data = s.Data();
    f.SetPrefix(QStringLiteral("settings."));
    f.Add("raw", HexOf(data.first(sl::DataSize)), Fallback);
    f.Add("checksum", static_cast<int>(data[0] | (data[1] << 8)), Never);
    f.Add("checksumValid", (data[0] | (data[1] << 8)) == s.ComputeChecksum(), Never);
    f.Add("adminCode", QString::fromLatin1(s.AdminCode()));
    f.Add("userCode", QString::fromLatin1(s.UserCode()));
    for (const TRightFlag& r : RightFlags)
        f.Add(QStringLiteral("rights.") + r.name,
              ((r.extra ? s.ExtraRights() : s.UserRights()) & r.mask) != 0);
    // The event list of the tables names each on/off bit once.
    for (const TEventInfo& e : EventList())
        f.Add(QStringLiteral("events.") + e.key,
              s.Bit(e.enableByte == 0 ? sl::EventEnables1 : sl::EventEnables2,
                    static_cast<uint8_t>(e.dataBit)));
    f.Add("testMode", s.TestMode());
    f.Add("panelType", s.PanelType());
    f.Add("panelName", v.catalogue.PanelName(s.PanelType()), Never);
    const QDate date = s.DateStamp();
    f.Add("dateStamp",
          date.isValid() ? date.toString(Qt::ISODate) : HexOf(data.subspan(sl::DateStamp, 3)));
}

void AddMci(FieldList& f, const TSettingsImage& s) {
    f.SetPrefix(QStringLiteral("settings.mci."));
    f.Add("active", s.MciActive());
    f.Add("selfAddress", s.MciSelfAddress());
    f.Add("speedCode", s.SpeedCode());
    f.Add("speedBaud", SpeedCodeBaud(s.SpeedCode()), Never);
    f.Add("repeaterId", s.MciRepeaterId());
    f.Add("hint", s.MciHint());
    f.Add("testMessage", s.Bit(sl::NetworkFlags, sl::MciTestMessage));
    f.Add("pingMessage", s.Bit(sl::NetworkFlags, sl::MciPingMessage));
}

void AddReporting(FieldList& f, const TConfigView& v, ReportingNetwork n) {
    const TSettingsImage& s = v.settings;
    const int protocol = s.Protocol(n);
    f.Add("on", s.NetworkOn(n));
    f.Add("protocol", protocol);
    f.Add("protocolName", v.catalogue.ProtocolName(protocol), Never);
    f.Add("codeKind", v.catalogue.ProtocolCodeKind(protocol), Never);
    f.Add("codeDigits", v.catalogue.ProtocolDigits(protocol), Never);
    f.Add("accountId", s.AccountId(n));
    f.Add("accountIdText", RadixText(s.AccountId(n), v.catalogue.ProtocolRadix(protocol)), Never);
    f.Add("usesPanelAccount", s.UsesPanelAccount(n));
    f.Add("system", s.SystemCode(n));
    f.Add("subgroup", s.SubgroupCode(n));
    f.Add("identification", s.Identification(n));
    f.Add("rf", s.RadioFrequency(n));
    f.Add("radioKey", s.RadioKey(n));
    f.Add("power", s.RadioPower(n));
    f.Add("eventRepetitions", s.EventRepetitions(n));
    f.Add("codeRepetitions", s.CodeRepetitions(n));
    f.Add("testRepetitions", s.TestRepetitions(n));
    f.Add("testPeriodSeconds", s.TestPeriodSeconds(n));
    f.Add("testDelayHours", s.TestDelayHours(n));
    f.Add("pingPeriodSeconds", s.PingPeriodSeconds(n));
    f.Add("testSendWhenNoEvent", s.TestSendWhenNoEvent(n));
    // Network 2's flag is the central-unit enable bit; that field names it.
    f.Add("pingSendWhenNoEvent", s.PingSendWhenNoEvent(n),
          n == ReportingNetwork::Net2 ? Never : Always);
}

void AddCodes(FieldList& f, const TSettingsImage& s, ReportingNetwork n, const CodeForm& form) {
    for (const TNetworkCode& c : NetworkCodes) {
        const QString name = QStringLiteral("codes.") + c.key;
        const EventCodeBytes event = NetworkCode(s, n, c.event, false);
        f.AddCode(name + ".event", form.Text(event), event);
        if (c.restore != TNetworkCode::NoRestore) {
            const EventCodeBytes restore = NetworkCode(s, n, c.restore, true);
            f.AddCode(name + ".restore", form.Text(restore), restore);
        }
    }
    for (std::size_t i = 0; i < sl::InputCount; ++i) {
        const InputEntry entry = s.Input(n, i);
        const QString name = QStringLiteral("inputs.IN%1.").arg(i + 1);
        if (n == ReportingNetwork::Net1) {
            f.Add(name + "type", entry.type);
            f.Add(name + "delay", InputTimeoutFromStored(entry.timeoutStored));
        }
        f.AddCode(name + "event", form.Text(entry.eventCode), entry.eventCode);
        f.AddCode(name + "restore", form.Text(entry.restoreCode), entry.restoreCode);
    }
}

bool SameField(const TNamedField& a, const TNamedField& b) {
    return a.stored.isEmpty() ? a.value == b.value : a.stored == b.stored;
}

QString RecordOf(const QString& name) {
    return name.section(u'.', 0, 0);
}

void Insert(QJsonObject& object, const QStringList& path, qsizetype at, const QJsonValue& value) {
    if (at + 1 == path.size()) {
        object.insert(path[at], value);
        return;
    }
    QJsonObject child = object.value(path[at]).toObject();
    Insert(child, path, at + 1, value);
    object.insert(path[at], child);
}

} // namespace

std::span<const TNetworkCode> NetworkCodeList() {
    return NetworkCodes;
}

EventCodeBytes NetworkCode(const TSettingsImage& s, ReportingNetwork n, int which, bool restore) {
    if (which == CentralUnit)
        return s.CentralUnitCode(n, restore);
    return s.EventCode(n, static_cast<NetworkEvent>(which));
}

void SetNetworkCode(TSettingsImage& s, ReportingNetwork n, int which, bool restore,
                    const EventCodeBytes& code) {
    if (which == CentralUnit)
        s.SetCentralUnitCode(n, restore, code);
    else if (which >= 0)
        s.SetEventCode(n, static_cast<NetworkEvent>(which), code);
}

std::span<const TRightFlag> RightFlagList() {
    return RightFlags;
}

TConfigView MakeConfigView(const OpenConfigResult& file) {
    TConfigView view;
    view.infoFrame = file.infoFrame;
    view.info = file.info;
    view.profileText = file.profileText;
    view.accessCode = file.fileAccessCode;
    view.settings = TSettingsImage(file.settingsFrame);
    BuildProtocolCatalogue(file.info, file.profileText, view.catalogue);
    return view;
}

TConfigView MakeConfigView(const TDeviceReadout& device, const QByteArray& code) {
    TConfigView view;
    view.infoFrame = device.infoFrame;
    view.info = device.info;
    view.profileText = device.profileText;
    view.accessCode = code;
    view.settings = TSettingsImage(device.settingsRecord);
    BuildProtocolCatalogue(device.info, device.profileText, view.catalogue);
    return view;
}

std::vector<TNamedField> ListFields(const TConfigView& view) {
    std::vector<TNamedField> out;
    FieldList f(out);
    AddDevice(f, view);
    AddGeneral(f, view);
    AddMci(f, view.settings);
    for (const ReportingNetwork n : Networks) {
        const int protocol = view.settings.Protocol(n);
        const CodeForm form{static_cast<CodeKind>(view.catalogue.ProtocolCodeKind(protocol)),
                            view.catalogue.ProtocolDigits(protocol)};
        f.SetPrefix(QStringLiteral("settings.network%1.").arg(NetworkIndex(n) + 1));
        AddReporting(f, view, n);
        AddCodes(f, view.settings, n, form);
    }
    return out;
}

QString FieldText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QJsonValue::Double:
        return QString::number(value.toInteger());
    case QJsonValue::String:
        return value.toString();
    default:
        return {};
    }
}

QJsonObject FieldsToJson(const std::vector<TNamedField>& fields) {
    QJsonObject root;
    for (const TNamedField& field : fields)
        Insert(root, field.name.split(u'.'), 0, field.value);
    return root;
}

std::vector<TFieldDifference> DiffFields(const TConfigView& a, const TConfigView& b) {
    return DiffFields(ListFields(a), ListFields(b));
}

std::vector<TFieldDifference> DiffFields(const std::vector<TNamedField>& fa,
                                         const std::vector<TNamedField>& fb) {
    std::vector<bool> differs(fa.size(), false);
    QStringList recordsWithDifference;
    for (std::size_t i = 0; i < fa.size(); ++i) {
        if (fa[i].compare == Always && !SameField(fa[i], fb[i])) {
            differs[i] = true;
            recordsWithDifference.append(RecordOf(fa[i].name));
        }
    }
    for (std::size_t i = 0; i < fa.size(); ++i) {
        if (fa[i].compare == Fallback && !SameField(fa[i], fb[i]) &&
            !recordsWithDifference.contains(RecordOf(fa[i].name)))
            differs[i] = true;
    }
    std::vector<TFieldDifference> out;
    for (std::size_t i = 0; i < fa.size(); ++i) {
        if (differs[i])
            out.push_back({fa[i].name, FieldText(fa[i].value), FieldText(fb[i].value)});
    }
    return out;
}

} // namespace r52
