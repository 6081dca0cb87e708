#pragma once

#include "sim_ini.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace r52 {

// What the device tells about itself in its information record.
struct TSimIdentity {
    QByteArray bootLoader;      // boot loader version text, at most 20 characters
    QByteArray firmwareVersion; // version tag, e.g. "V150512"
    QByteArray model;           // e.g. "R52C"
    uint32_t serial = 0;
    uint8_t infoByte0 = 0;   // information record offset 0
    QByteArray infoReserved; // the 13 bytes at offset 47
};

// Everything the simulated device holds.
struct TSimDeviceData {
    TSimIdentity identity;
    QByteArray catalogue; // the whole protocol catalogue text (profile text)
    QByteArray settings;  // 510 bytes
    QByteArray factory;   // 510 bytes: the image after a factory reset
    QByteArray codeTable; // code-table block, device form
};

// The built-in copies of data/sim.
inline constexpr const char* BuiltInSimDataDir = ":/sim";

// Loads device.ini, catalogue.ini, settings.ini, factory.ini and
// code_table.ini from `dir`. On failure returns nothing and names the file
// and line in `error`.
[[nodiscard]] std::optional<TSimDeviceData> LoadSimDeviceData(const QString& dir, QString& error);

[[nodiscard]] std::optional<TSimIdentity> ParseDeviceSource(const TSimIni& source, QString& error);

// Writes the [raw] bytes and then the named fields of `source` into `image`
// (510 bytes). Event codes are encoded in the code kind of their network's
// protocol, looked up in `catalogue`. The settings checksum is not set here.
[[nodiscard]] bool ApplySettingsSource(QByteArray& image, const TSimIni& source,
                                       const TSimIni& catalogue, QString& error);

// Settings checksum over offsets 2..509, stored high byte first at 0..1.
void SetSettingsChecksum(QByteArray& image);

// Writes an access code NUL-padded into the 6 bytes at `offset`.
void SetAccessCode(QByteArray& image, std::size_t offset, const QByteArray& code);

// The code table in block form: check value (low byte first), total length,
// seven zero bytes, 11-byte entries and a closing zero byte.
[[nodiscard]] std::optional<QByteArray> BuildCodeTableBlock(const TSimIni& source, QString& error);

// 6-byte event code of `text` in code kind 1, 2 or 3.
[[nodiscard]] std::optional<QByteArray> EncodeEventCode(const QString& text, int kind,
                                                        QString& error);

// Code kind ("ev") of protocol number `protocol`; 1 when the catalogue says
// nothing else.
[[nodiscard]] int CodeKindOfProtocol(const TSimIni& catalogue, int protocol);

} // namespace r52
