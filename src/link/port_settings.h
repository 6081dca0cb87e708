#pragma once

#include "link/serial_transport.h"

#include <QSettings>
#include <QString>
#include <memory>

namespace r52 {

// The key name the main port's settings are stored under.
inline constexpr const char* MainPortKey = "MainComport";

// The program's settings store. With an empty directory it is the user's
// native store of organisation "R52config"; tests pass a temporary directory
// and get an ini file there.
[[nodiscard]] std::unique_ptr<QSettings> OpenProgramSettings(const QString& directory = {});

// Writes the port's settings and `connectionName` under group `keyName`.
// False when the store is not writable or the write did not go through.
[[nodiscard]] bool SavePortSettings(const TSerialTransport& port, const QString& keyName,
                                    const QString& connectionName, QSettings& store);

// Reads what exists of them back into the port. The port is changed only
// when every value present could be read (numbers: low byte = ordinal, in
// range); otherwise false and the port keeps its settings. Value names are
// matched without regard to case, as the Windows registry does.
[[nodiscard]] bool LoadPortSettings(TSerialTransport& port, const QString& keyName,
                                    QString& connectionName, QSettings& store);

} // namespace r52
