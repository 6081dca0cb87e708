#include "link/port_settings.h"

#include <array>
#include <optional>

namespace r52 {

namespace {

// Values as the settings store names them on writing.
inline constexpr const char* NameValue = "Name";
inline constexpr const char* PortValue = "Port";
inline constexpr const char* BaudValue = "Baud";
inline constexpr const char* DataValue = "Data";
inline constexpr const char* StopValue = "Stop";
inline constexpr const char* ParityValue = "Parity";
inline constexpr const char* FlowWrittenValue = "Flowcontrol";
inline constexpr const char* FlowReadValue = "FlowControl";

// The stored key spelled as `name` in any case, or empty when there is none.
QString FindKey(const QSettings& store, const QString& name) {
    for (const QString& key : store.childKeys()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    }
    return {};
}

QString FindGroup(const QSettings& store, const QString& name) {
    for (const QString& group : store.childGroups()) {
        if (group.compare(name, Qt::CaseInsensitive) == 0)
            return group;
    }
    return {};
}

// Writes `value` as `name`, dropping the value stored under another spelling
// of that name: the reader takes any spelling, and the old one would win.
void Put(QSettings& store, const char* name, const QVariant& value) {
    const QString wanted = QString::fromLatin1(name);
    for (const QString& key : store.childKeys()) {
        if (key != wanted && key.compare(wanted, Qt::CaseInsensitive) == 0)
            store.remove(key);
    }
    store.setValue(wanted, value);
}

// Missing value: true and `out` unchanged. Present: only the low byte counts,
// and it must name one of `count` selections.
bool ReadOrdinal(const QSettings& store, const char* name, uint8_t count, uint8_t& out) {
    const QString key = FindKey(store, QString::fromLatin1(name));
    if (key.isEmpty())
        return true;
    bool ok = false;
    const int raw = store.value(key).toInt(&ok);
    const auto ordinal = static_cast<uint8_t>(raw & 0xFF);
    if (!ok || ordinal >= count)
        return false;
    out = ordinal;
    return true;
}

void ReadText(const QSettings& store, const char* name, QString& out) {
    const QString key = FindKey(store, QString::fromLatin1(name));
    if (!key.isEmpty())
        out = store.value(key).toString();
}

// Values missing from the store keep what `s` holds.
std::optional<TPortSettings> ReadSettingsGroup(const QSettings& store, TPortSettings s,
                                               QString& connectionName) {
    ReadText(store, NameValue, connectionName);
    ReadText(store, PortValue, s.portName);
    namespace o = port_ordinal;
    const bool ok = ReadOrdinal(store, BaudValue, o::BaudCount, s.baud) &&
                    ReadOrdinal(store, DataValue, o::DataCount, s.dataBits) &&
                    ReadOrdinal(store, StopValue, o::StopCount, s.stopBits) &&
                    ReadOrdinal(store, ParityValue, o::ParityCount, s.parity) &&
                    ReadOrdinal(store, FlowReadValue, o::FlowCount, s.flowControl);
    return ok ? std::optional(s) : std::nullopt;
}

} // namespace

int32_t BaudRateOfOrdinal(uint8_t ordinal) {
    static constexpr std::array<int32_t, port_ordinal::BaudCount> rates = {
        0,     110,   300,   600,   1200,  2400,   4800,   9600,
        14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return ordinal < rates.size() ? rates[ordinal] : 0;
}

std::unique_ptr<QSettings> OpenProgramSettings(const QString& directory) {
    if (directory.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("R52config"));
    return std::make_unique<QSettings>(directory + QStringLiteral("/R52config.conf"),
                                       QSettings::IniFormat);
}

bool SavePortSettings(const TSerialTransport& port, const QString& keyName,
                      const QString& connectionName, QSettings& store) {
    if (!store.isWritable())
        return false;
    const TPortSettings& s = port.Settings();
    // The key as it is already spelled, if it exists: the reader finds that one.
    const QString existing = FindGroup(store, keyName);
    store.beginGroup(existing.isEmpty() ? keyName : existing);
    Put(store, NameValue, connectionName);
    Put(store, PortValue, s.portName);
    Put(store, BaudValue, int{s.baud});
    Put(store, DataValue, int{s.dataBits});
    Put(store, StopValue, int{s.stopBits});
    Put(store, ParityValue, int{s.parity});
    Put(store, FlowWrittenValue, int{s.flowControl});
    store.endGroup();
    store.sync();
    return store.status() == QSettings::NoError;
}

bool LoadPortSettings(TSerialTransport& port, const QString& keyName, QString& connectionName,
                      QSettings& store) {
    const QString group = FindGroup(store, keyName);
    if (group.isEmpty())
        return false;
    store.beginGroup(group);
    QString name = connectionName;
    const auto read = ReadSettingsGroup(store, port.Settings(), name);
    store.endGroup();
    if (!read)
        return false;
    port.SetSettings(*read);
    connectionName = name;
    return true;
}

} // namespace r52
