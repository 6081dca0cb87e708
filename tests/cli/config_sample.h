/*
 * Builds a complete configuration in memory for the command-line tests, so that none of them needs
 * a device. The pieces are a type-1 device info record, a settings image with known codes and
 * values, and a small protocol catalogue. SampleParts bundles them into ConfigFileParts. OpenParts
 * encodes the parts with BuildConfigFile and parses them back with ParseConfigFile, which is the
 * path a saved file takes. Tests usually take SampleParts, replace one piece, and pass the result
 * to OpenParts.
 */
#pragma once

// A small configuration built through the core API, for tests that need a
// file without a device.

#include "settings/config_file.h"
#include "settings/settings_image.h"

#include <QByteArray>
#include <cstring>

namespace r52::test {

// Each [prtN] section gives a protocol's name and its account ID range. The h and o suffixes
// select hex and octal digits, which matches the refusal texts in field_setter_test: 0 to FFFF for
// protocol 2 and 1 to 4095 for protocol 3.
inline constexpr const char* SampleCatalogue = "[prt2]\nn=CIDNET\nev=2\naIF=0h\naIT=FFFFh\n"
                                               "[prt3]\nn=PELO\nev=3:4\naIF=1o\naIT=7777o\n"
                                               "[sPa]\n1=Generic panel\n";

// A type-1 record: boot loader, "<firmware> <model>", serial, device section.
inline TDeviceFrame SampleInfoFrame(const QByteArray& model = "R52C",
                                    const QByteArray& firmware = "V150512",
                                    uint32_t serial = 52004711) {
    // The first 60 bytes are a fixed area: "BL1.07" at offset 1, the version text at offset 22 and
    // the serial at offset 43. Text lines and a closing NUL follow.
    QByteArray data(60, '\0');
    data.replace(1, 6, "BL1.07");
    const QByteArray version = firmware + ' ' + model;
    data.replace(22, version.size(), version);
    // The serial is stored low byte first. 52004711 is 0x03198767, so offsets 43 to 46 hold 67 87
    // 19 03.
    for (int i = 0; i < 4; ++i)
        data[43 + i] = static_cast<char>((serial >> (8 * i)) & 0xFF);
    data += "inC=5\n";
    data += '\0';
    TDeviceFrame frame;
    InitFrame(frame, 1, 0);
    SetFrameData(frame, AsBytes(data));
    return frame;
}

// Network 1 on CIDNET (kind 2), network 2 on PELO (kind 3, four digits).
inline TSettingsImage SampleSettings() {
    TSettingsImage s;
    // The record is full length because shorter records are refused by both the loader and the
    // write plan (see SettingsRecordShorterThanAFullRecord_IsRefused).
    s.Record().SetLength(static_cast<uint16_t>(FrameMaxSize));
    (void)s.SetAdminCode("1234");
    (void)s.SetUserCode("5678");
    s.SetProtocol(ReportingNetwork::Net1, 2);
    s.SetProtocol(ReportingNetwork::Net2, 3);
    s.SetAccountId(ReportingNetwork::Net1, 0x1A2B);
    // Octal 0777 is 511. It fits protocol 3's octal range, and the change list shows it as "511
    // (777)".
    s.SetAccountId(ReportingNetwork::Net2, 0777);
    s.SetEventCode(ReportingNetwork::Net1, NetworkEvent::Test,
                   EventCodeFromText("E602 00 000", CodeKind::ContactId));
    s.SetEventCode(ReportingNetwork::Net2, NetworkEvent::Test,
                   EventCodeFromText("12AB", CodeKind::HexDigits));
    s.SetUserRights(settings_layout::RightAccountId | settings_layout::RightReporting);
    s.SetPanelType(1);
    s.SetDateStamp(QDate(2026, 12, 1));
    return s;
}

inline ConfigFileParts SampleParts(const TSettingsImage& settings = SampleSettings(),
                                   const QByteArray& code = "5678") {
    QByteArray profile(SampleCatalogue);
    // The profile text ends with a NUL, as the info frame's text part does.
    profile += '\0';
    return {SampleInfoFrame(), profile, settings.Record(), code};
}

inline OpenConfigResult OpenParts(const ConfigFileParts& parts) {
    const QByteArray bytes = BuildConfigFile(parts);
    return ParseConfigFile(AsBytes(bytes), {});
}

} // namespace r52::test
