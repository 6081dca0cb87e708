/*
 * Builds one ordered list of named fields from a configuration view and turns it into JSON,
 * display text and differences. ListFields passes a single FieldList through the device, general,
 * MCI and per-network builders; the prefix, network and label subject set on it apply to every
 * field added until they are changed again. Event and input codes are turned into text using the
 * code kind and digit count of their network's current protocol, so the same bytes read under
 * another protocol give another value. DiffFields pairs fields by index, so both lists must come
 * from ListFields and share its order and length.
 */
#include "settings/field_table.h"

#include "settings/memory_tables.h"

#include <QJsonArray>
#include <algorithm>
#include <array>

namespace r52 {

namespace {

namespace sl = settings_layout;
using enum TFieldCompare;

// Fixes the network order: ListFields emits all of network 1's fields before any of network 2's.
constexpr std::array<ReportingNetwork, 2> Networks = {ReportingNetwork::Net1,
                                                      ReportingNetwork::Net2};

// Lower-case hex, two digits per byte and no separators, so the bytes {0x0A, 0xFF} give "0aff".
QString HexOf(std::span<const uint8_t> bytes) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size()))
                                   .toHex());
}

// The settings bytes with both access codes zeroed: their own fields name a
// change of them, and no output shows a code through its bytes.
QString MaskedHex(std::span<const uint8_t> data) {
    // Works on a copy so the view's image keeps its codes.
    std::vector<uint8_t> bytes(data.begin(), data.end());
    // Clamped to the data size so a short span is never written past; every byte from AdminCode up
    // to the end of the user code is zeroed, and nothing is zeroed when the data ends before
    // AdminCode.
    const std::size_t end = std::min(bytes.size(), sl::UserCode + sl::AccessCodeWidth);
    for (std::size_t i = sl::AdminCode; i < end; ++i)
        bytes[i] = 0;
    return HexOf(bytes);
}

QString RadixText(int32_t value, TRadix radix) {
    // Hex and octal print the two's-complement bits, so -1 in hex gives "FFFFFFFF"; only the
    // decimal form keeps a sign.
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

// A value's shown form unless its row says otherwise: flags "Yes"/"No",
// numbers in decimal, text as it is.
TFieldShown PlainShown(const QJsonValue& value) {
    // A flag goes into the key slot, so "Yes"/"No" are translated; anything else becomes
    // untranslated text through FieldText.
    if (value.isBool())
        return {{}, value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"), {}};
    return {FieldText(value), {}, {}};
}

// Builds the table in order; `prefix` is prepended to every name. Each
// setting names its label key beside it, and a shown form when the plain
// one is not what the page shows.
class FieldList {
public:
    // Keeps a reference to the output vector, which must outlive this builder. The references
    // returned by Add and its variants are only valid until the next Add, because push_back may
    // reallocate, so callers set `shown` or flags at once.
    explicit FieldList(std::vector<TNamedField>& out) : out_(out) {}
    TNamedField& Add(const QString& name, const QJsonValue& value, const char* label,
                     TFieldCompare compare = Always) {
        // The label captures the subject and network current at this call, and the stored name
        // gets the current prefix.
        const TFieldLabel words{QString::fromLatin1(label), subject_, subjectIsKey_, network_};
        out_.push_back({prefix_ + name, value, compare, words, PlainShown(value)});
        return out_.back();
    }
    // A field the user does not edit (see TNamedField::userSetting).
    TNamedField& AddInfo(const QString& name, const QJsonValue& value, const char* label,
                         TFieldCompare compare = Always) {
        TNamedField& field = Add(name, value, label, compare);
        field.userSetting = false;
        return field;
    }
    // An access code: shown only as set or not set.
    TNamedField& AddSecret(const QString& name, const QByteArray& code, const char* label) {
        // The value holds the code as Latin-1 text; FieldsToJson replaces it with null unless
        // codes are asked for.
        TNamedField& field = Add(name, QString::fromLatin1(code), label);
        field.secret = true;
        field.shown = {
            {}, code.isEmpty() ? QStringLiteral("codeNotSet") : QStringLiteral("codeSet"), {}};
        return field;
    }
    // Leaving `network` at 0 marks the fields that follow as device-wide, so SetPrefix({}) also
    // clears the network.
    void SetPrefix(const QString& prefix, int network = 0) {
        prefix_ = prefix;
        network_ = network;
    }
    // The subject of the labels that follow (see TFieldLabel).
    void SetSubject(const QString& subject, bool isKey) {
        subject_ = subject;
        subjectIsKey_ = isKey;
    }

private:
    std::vector<TNamedField>& out_;
    QString prefix_;
    int network_ = 0;
    QString subject_;
    bool subjectIsKey_ = false;
};

// Each entry gives the name after "rights.", whether the bit lives in the extra-rights byte, its
// mask and its check-box label key; only the last two entries read the extra byte.
constexpr std::array<TRightFlag, 10> RightFlags = {{
    {"accountId", false, sl::RightAccountId, "accountid"},
    {"system", false, sl::RightSystem, "System"},
    {"protocol", false, sl::RightProtocol, "Protocol"},
    {"rf", false, sl::RightRf, "RF"},
    {"reporting", false, sl::RightReporting, "ReportingSettings"},
    {"bothNetworks", false, sl::RightBothNetworks, "BothFrequenciesAllowed"},
    {"cidToUni", false, sl::RightCidToUni, "CIDtoUNI"},
    {"power", false, sl::RightPower, "power"},
    {"reportRepetition", true, sl::ExtraRightReportRepetition, "reportRepeats"},
    {"identification", true, sl::ExtraRightIdentification, "identification"},
}};

constexpr int CentralUnit = TNetworkCode::CentralUnit;
// An entry whose restore is NoRestore yields only an ".event" field. The central-unit entry uses
// CentralUnit for both, and NetworkCode then tells its two codes apart by the restore flag.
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
    // Formats a code with the kind and digit count captured from the network's protocol when the
    // form was made.
    [[nodiscard]] QString Text(const EventCodeBytes& code) const {
        return EventCodeToText(code, kind, digits);
    }
};

// A number by the name its list gives it; the number when none does.
QString NameOr(const QString& name, int number) {
    return name.isEmpty() ? QString::number(number) : name;
}

// Returns the text of the first item with this value; the bare number when none matches.
QString ItemText(const QList<TValueItem>& items, int value) {
    for (const TValueItem& item : items)
        if (item.value == value)
            return item.text;
    return QString::number(value);
}

// A frequency by the name of its RF channel; in MHz when no channel has it.
QString FrequencyText(const QList<TFrequencyEntry>& channels, int64_t hz) {
    // Only an exact match in Hz names a channel. Otherwise positive values are shown in MHz with
    // four decimals, so 868500000 gives "868.5000 MHz", while zero or negative values are shown as
    // the bare number.
    for (const TFrequencyEntry& channel : channels)
        if (channel.frequency.toLongLong() == hz)
            return channel.code;
    return hz <= 0 ? QString::number(hz)
                   : QStringLiteral("%1 MHz").arg(static_cast<double>(hz) / 1e6, 0, 'f', 4);
}

TFieldShown IdentificationShown(int value) {
    // Values 0 to 2 map to language keys; any other value is shown as its number.
    switch (value) {
    case 0:
        return {{}, QStringLiteral("accountid"), {}};
    case 1:
        return {{}, QStringLiteral("sn"), {}};
    case 2:
        return {{}, QStringLiteral("snAndAccountid"), {}};
    default:
        return {QString::number(value), {}, {}};
    }
}

TFieldShown PowerShown(int value) {
    // The number is held in `text` with a trailing space and the unit is the translated key,
    // giving "1.5 watts"; other values are shown as plain numbers.
    switch (value) {
    case 2:
        return {QStringLiteral("1.5 "), QStringLiteral("watts"), {}};
    case 3:
        return {QStringLiteral("5 "), QStringLiteral("watts"), {}};
    default:
        return {QString::number(value), {}, {}};
    }
}

TFieldShown CodeKindShown(int kind, int digits) {
    // Only the hex kind passes its digit count as the key's argument.
    switch (kind) {
    case 1:
        return {{}, QStringLiteral("fieldKindByte"), {}};
    case 2:
        return {{}, QStringLiteral("fieldKindCid"), {}};
    case 3:
        return {{}, QStringLiteral("fieldKindHex"), {QString::number(digits)}};
    default:
        return {QString::number(kind), {}, {}};
    }
}

QString InputTypeText(int type) {
    const QStringList names = InputTypeNames();
    // The type is an index into InputTypeNames; a negative or too large type is shown as its
    // number.
    return type >= 0 && type < names.size() ? names[type] : QString::number(type);
}

void AddDevice(FieldList& f, const TConfigView& v) {
    // The info fields get the "device." prefix. The prefix is then cleared, so profileText and
    // accessCode become top-level records of their own for RecordOf.
    f.SetPrefix(QStringLiteral("device."));
    // Null when the device reported no serial, so FieldText shows it as empty.
    f.AddInfo("serial",
              v.info.hasSerial ? QJsonValue(static_cast<qint64>(v.info.serial)) : QJsonValue(),
              "fieldSerial");
    f.AddInfo("model", v.info.model, "fieldModel");
    f.AddInfo("firmware", v.info.firmwareVersion, "fieldFirmware");
    f.AddInfo("bootloader", v.info.bootLoaderVersion, "fieldBootLoader");
    f.AddInfo("profile", QString::fromLatin1(v.info.profileText), "fieldDeviceProfile");
    // Fallback: the raw info bytes appear in a diff only when no other "device." field differs.
    f.AddInfo("raw", HexOf(v.infoFrame.Data()), "fieldDeviceRaw", Fallback);
    f.SetPrefix({});
    // The profile text is cut at its first NUL; without one the whole stored text is used.
    const qsizetype nul = v.profileText.indexOf('\0');
    f.AddInfo("profileText", QString::fromLatin1(nul < 0 ? v.profileText : v.profileText.left(nul)),
              "fieldProfileText");
    // Overrides the userSetting default left by AddSecret, because the file's code belongs to the
    // file, not to the settings.
    f.AddSecret("accessCode", v.accessCode, "fieldFileCode").userSetting = false;
}

void AddRightsAndEvents(FieldList& f, const TSettingsImage& s) {
    for (const TRightFlag& r : RightFlags) {
        // Setting the subject per flag makes the shared "settingRight" label take this flag's
        // check-box text.
        f.SetSubject(QString::fromLatin1(r.labelKey), true);
        f.Add(QStringLiteral("rights.") + r.name,
              ((r.extra ? s.ExtraRights() : s.UserRights()) & r.mask) != 0, "settingRight");
    }
    // The event list of the tables names each on/off bit once.
    for (const TEventInfo& e : EventList()) {
        f.SetSubject(QString::fromLatin1(e.key), true);
        // An enableByte of 0 selects EventEnables1; any other value selects EventEnables2.
        f.Add(QStringLiteral("events.") + e.key,
              s.Bit(e.enableByte == 0 ? sl::EventEnables1 : sl::EventEnables2,
                    static_cast<uint8_t>(e.dataBit)),
              "settingEventOn");
    }
    // Cleared so the fields added later carry no subject.
    f.SetSubject({}, false);
}

void AddGeneral(FieldList& f, const TConfigView& v) {
    const TSettingsImage& s = v.settings;
    const auto data = s.Data();
    f.SetPrefix(QStringLiteral("settings."));
    // Only the first DataSize bytes go into the raw field, with both access codes zeroed, so a
    // changed code appears only through its own secret field.
    f.Add("raw", MaskedHex(data.first(sl::DataSize)), "settingRaw", Fallback);
    // Little-endian: data[0] = 0x34 and data[1] = 0x12 give 0x1234. The value stays a number, and
    // the shown text is padded to four upper-case hex digits, "1234".
    const int checksum = data[0] | (data[1] << 8);
    f.AddInfo("checksum", checksum, "fieldChecksum", Never).shown.text =
        QStringLiteral("%1").arg(checksum, 4, 16, QChar(u'0')).toUpper();
    f.AddInfo("checksumValid", checksum == s.ComputeChecksum(), "fieldChecksumValid", Never);
    f.AddSecret("adminCode", s.AdminCode(), "AdminCode");
    f.AddSecret("userCode", s.UserCode(), "UserCode");
    AddRightsAndEvents(f, s);
    // A byte on the device, a check box on the page: its two values read as a flag.
    const uint8_t testMode = s.TestMode();
    TNamedField& test = f.Add("testMode", testMode, "TestMode");
    // Only the byte values 0 and 1 are shown as a flag; any other byte keeps its plain number
    // while the value stays numeric.
    if (testMode <= 1)
        test.shown = PlainShown(testMode == 1);
    const QString panel = v.catalogue.PanelName(s.PanelType());
    // An empty panel name falls back to the panel number.
    f.Add("panelType", s.PanelType(), "SecurityPanel").shown.text = NameOr(panel, s.PanelType());
    f.AddInfo("panelName", panel, "fieldPanelName", Never);
    const QDate date = s.DateStamp();
    // An invalid date shows the three raw date bytes in hex instead.
    f.Add("dateStamp",
          date.isValid() ? date.toString(Qt::ISODate) : HexOf(data.subspan(sl::DateStamp, 3)),
          "DateStamp");
}

void AddMci(FieldList& f, const TSettingsImage& s) {
    f.SetPrefix(QStringLiteral("settings.mci."));
    f.Add("active", s.MciActive(), "active");
    f.Add("selfAddress", s.MciSelfAddress(), "selfAddr");
    const int baud = SpeedCodeBaud(s.SpeedCode());
    // A speed code with no known baud rate (baud of 0 or less) is shown as the code itself.
    f.Add("speedCode", s.SpeedCode(), "speed").shown.text =
        baud > 0 ? QString::number(baud) : QString::number(s.SpeedCode());
    f.AddInfo("speedBaud", baud, "fieldSpeedBaud", Never);
    f.Add("repeaterId", s.MciRepeaterId(), "repeaterID");
    f.Add("hint", s.MciHint(), "rrHint");
    f.Add("testMessage", s.Bit(sl::NetworkFlags, sl::MciTestMessage), "rrTestMsg");
    f.Add("pingMessage", s.Bit(sl::NetworkFlags, sl::MciPingMessage), "rrPingMsg");
}

// The protocol and what follows from it, in the words of the page.
void AddProtocol(FieldList& f, const TConfigView& v, ReportingNetwork n) {
    const TSettingsImage& s = v.settings;
    const int protocol = s.Protocol(n);
    const QString name = v.catalogue.ProtocolName(protocol);
    f.Add("protocol", protocol, "Format1").shown.text = NameOr(name, protocol);
    f.AddInfo("protocolName", name, "fieldProtocolName", Never);
    // Code kind and digits come from the catalogue entry for the current protocol, so changing the
    // protocol changes these derived fields and the text of every code of the network.
    const int kind = v.catalogue.ProtocolCodeKind(protocol);
    const int digits = v.catalogue.ProtocolDigits(protocol);
    f.AddInfo("codeKind", kind, "fieldCodeKind", Never).shown = CodeKindShown(kind, digits);
    f.AddInfo("codeDigits", digits, "fieldCodeDigits", Never);
    // With a hex radix, 6699 is shown as "1A2B"; the numeric value remains the field's stable
    // form.
    const QString account = RadixText(s.AccountId(n), v.catalogue.ProtocolRadix(protocol));
    f.Add("accountId", s.AccountId(n), "Network1AccountID1").shown.text = account;
    f.AddInfo("accountIdText", account, "fieldAccountIdText", Never);
}

// Labels are network 1's page keys; network 2's controls show the same texts.
void AddReporting(FieldList& f, const TConfigView& v, ReportingNetwork n) {
    const TSettingsImage& s = v.settings;
    const int protocol = s.Protocol(n);
    f.Add("on", s.NetworkOn(n), "isOn");
    AddProtocol(f, v, n);
    f.Add("usesPanelAccount", s.UsesPanelAccount(n), "useSecurityPanelAcc");
    // Systems and subgroups are named from the lists of this network's own protocol, falling back
    // to the number.
    f.Add("system", s.SystemCode(n), "System1").shown.text =
        ItemText(v.catalogue.Systems(protocol), s.SystemCode(n));
    f.Add("subgroup", s.SubgroupCode(n), "Subgroup1").shown.text =
        ItemText(v.catalogue.Subgroups(protocol), s.SubgroupCode(n));
    f.Add("identification", s.Identification(n), "identification1").shown =
        IdentificationShown(s.Identification(n));
    f.Add("rf", s.RadioFrequency(n), "RFCodeF1").shown.text =
        FrequencyText(v.frequencies, s.RadioFrequency(n));
    // The page's radio key field holds hexadecimal digits.
    f.Add("radioKey", s.RadioKey(n), "vek3rfKey").shown.text =
        QString::number(static_cast<uint32_t>(s.RadioKey(n)), 16).toUpper();
    f.Add("power", s.RadioPower(n), "power").shown = PowerShown(s.RadioPower(n));
    f.Add("eventRepetitions", s.EventRepetitions(n), "EventReport1Repetitions");
    f.Add("codeRepetitions", s.CodeRepetitions(n), "TestReportCodeRepetition");
    f.Add("testRepetitions", s.TestRepetitions(n), "TestReportRepetitions");
    f.Add("testPeriodSeconds", s.TestPeriodSeconds(n), "settingTestPeriod");
    f.Add("testDelayHours", s.TestDelayHours(n), "settingTestDelay");
    f.Add("pingPeriodSeconds", s.PingPeriodSeconds(n), "settingPingPeriod");
    f.Add("testSendWhenNoEvent", s.TestSendWhenNoEvent(n), "settingTestNoEvent");
    // Network 2's flag is the central-unit enable bit; that field names it.
    f.Add("pingSendWhenNoEvent", s.PingSendWhenNoEvent(n), "settingPingNoEvent",
          n == ReportingNetwork::Net2 ? Never : Always);
}

void AddCodes(FieldList& f, const TSettingsImage& s, ReportingNetwork n, const CodeForm& form) {
    for (const TNetworkCode& c : NetworkCodes) {
        const QString name = QStringLiteral("codes.") + c.key;
        f.SetSubject(QString::fromLatin1(c.key), true);
        f.Add(name + ".event", form.Text(NetworkCode(s, n, c.event, false)), "settingEventCode");
        if (c.restore != TNetworkCode::NoRestore)
            f.Add(name + ".restore", form.Text(NetworkCode(s, n, c.restore, true)),
                  "settingRestoreCode");
    }
    // Inputs are named IN1 up to IN<InputCount>. Type and delay are listed only under network 1,
    // and the delay is given in its converted form, not as the stored value.
    for (std::size_t i = 0; i < sl::InputCount; ++i) {
        const InputEntry entry = s.Input(n, i);
        const QString input = QStringLiteral("IN%1").arg(i + 1);
        const QString name = QStringLiteral("inputs.%1.").arg(input);
        // An input name is not a language key, so the label shows it as written.
        f.SetSubject(input, false);
        if (n == ReportingNetwork::Net1) {
            f.Add(name + "type", entry.type, "settingInputType").shown.text =
                InputTypeText(entry.type);
            f.Add(name + "delay", InputTimeoutFromStored(entry.timeoutStored), "settingInputDelay");
        }
        f.Add(name + "event", form.Text(entry.eventCode), "settingEventCode");
        f.Add(name + "restore", form.Text(entry.restoreCode), "settingRestoreCode");
    }
    f.SetSubject({}, false);
}

bool SameField(const TNamedField& a, const TNamedField& b) {
    // Only values are compared. Labels and shown forms are ignored, so codes differ only when
    // their texts in their network's code kind differ.
    return a.value == b.value;
}

QString RecordOf(const QString& name) {
    // The first dotted section, so "settings.network1.rf" belongs to the "settings" record.
    return name.section(u'.', 0, 0);
}

// QJsonObject has value semantics, so each level copies its child, fills it recursively and writes
// it back. A key that already holds a non-object value is replaced by an object.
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
    // For any other `which` the restore flag is ignored: restore codes have NetworkEvent values of
    // their own.
    if (which == CentralUnit)
        return s.CentralUnitCode(n, restore);
    return s.EventCode(n, static_cast<NetworkEvent>(which));
}

void SetNetworkCode(TSettingsImage& s, ReportingNetwork n, int which, bool restore,
                    const EventCodeBytes& code) {
    // NoRestore, or any other negative value except CentralUnit, writes nothing.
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
    // The catalogue is built from the device info and profile text, so protocol names, radixes and
    // code kinds follow the device that made the configuration. The frequencies keep their default
    // list.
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
        // The code form is fixed per network from its own protocol before that network's fields
        // are added.
        const CodeForm form{static_cast<CodeKind>(view.catalogue.ProtocolCodeKind(protocol)),
                            view.catalogue.ProtocolDigits(protocol)};
        const int network = static_cast<int>(NetworkIndex(n)) + 1;
        // Network numbers are 1-based, so labels read "Network 1" and names read
        // "settings.network1.".
        f.SetPrefix(QStringLiteral("settings.network%1.").arg(network), network);
        AddReporting(f, view, n);
        AddCodes(f, view.settings, n, form);
    }
    return out;
}

QString FieldText(const QJsonValue& value) {
    // Null, undefined, arrays and objects all give an empty string.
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

// Every name is split on dots, so "settings.network1.on" ends up as root.settings.network1.on.
QJsonObject FieldsToJson(const std::vector<TNamedField>& fields, bool withCodes) {
    QJsonObject root;
    for (const TNamedField& field : fields)
        Insert(root, field.name.split(u'.'), 0,
               field.secret && !withCodes ? QJsonValue() : field.value);
    return root;
}

QString LabelText(const TFieldLabel& label, TGLanguage& lang, bool withNetwork) {
    // A subject that is a key is translated before it fills the label's "%s"; an input name is
    // passed as it is.
    QString words;
    if (label.subject.isEmpty())
        words = lang.Translate(label.key);
    else
        words = lang.Translate(
            label.key, {label.subjectIsKey ? lang.Translate(label.subject) : label.subject});
    // The "settingOfNetwork" key receives the network number and the label text as its two
    // arguments.
    if (withNetwork && label.network > 0)
        words = lang.Translate(QStringLiteral("settingOfNetwork"),
                               {QString::number(label.network), words});
    return words;
}

QString FieldLabelText(const TNamedField& field, TGLanguage& lang, bool withNetwork) {
    // A field with no label key is labelled by its dotted name.
    return field.label.key.isEmpty() ? field.name : LabelText(field.label, lang, withNetwork);
}

QString ShownText(const TFieldShown& shown, TGLanguage& lang) {
    // With no key the text stands alone; otherwise the translated key follows the text directly,
    // with no separator added.
    return shown.key.isEmpty() ? shown.text : shown.text + lang.Translate(shown.key, shown.args);
}

QString FieldDisplayText(const TNamedField& field, TGLanguage& lang) {
    return ShownText(field.shown, lang);
}

const TNamedField* FindField(const std::vector<TNamedField>& fields, const QString& name) {
    // A linear search that returns the first field with this exact, case-sensitive name.
    for (const TNamedField& f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

std::vector<TFieldDifference> DiffFields(const TConfigView& a, const TConfigView& b) {
    return DiffFields(ListFields(a), ListFields(b));
}

// Expects `fb` to be at least as long as `fa` and in the same order. The first pass marks the
// Always fields that differ and records their record names. The second pass marks a Fallback field
// only when its record has no such difference. Never fields are skipped, and the output keeps
// table order.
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
