/*
 * Tests the back end of the set command. SetFields checks name=value assignments against a
 * configuration view, using the device info, the protocol catalogue and each network's code kind.
 * A run is applied whole, or it is refused with one reason per failing field and the image left
 * unchanged. View builds the shared starting point: the sample settings with a five-protocol
 * catalogue and a three-input device info. Defaults supplies the default event codes that a
 * protocol change loads. Results are read back through ListFields and DiffFields, and the
 * ChangeList tests check how ListSettingChanges and ChangeLine report a written image.
 */
#include "config_sample.h"
#include "settings/change_list.h"
#include "settings/field_setter.h"

#include <gtest/gtest.h>

namespace r52 {
namespace {

using Net = ReportingNetwork;

// A device "R52" with three inputs, a frequency range, two panels and four
// protocols; network 1 on CIDNET (hex IDs to FFFF, Contact ID codes),
// network 2 on PELO (octal IDs to 7777, four hex digits).
constexpr const char* Profile = "[prt0]\nn=-----\nev=1\naIF=0d\naIT=0d\n"
                                "[prt1]\nn=FASTLINK\nev=1\naIF=1d\naIT=9999d\nsys=1,2,3\ngrp=0\n"
                                "[prt2]\nn=CIDNET\nev=2\naIF=0h\naIT=FFFFh\nsys=0x1,0x2,0xA\n"
                                "grp=0x0\n"
                                "[prt3]\nn=PELO\nev=3:4\naIF=1o\naIT=7777o\nsys=0x0,0x1\n"
                                "grp=0x0,0x1,0x2,0x3\n"
                                "[prt4]\nn=HIDDEN\nev=1\n"
                                "[sPa]\n1=Generic panel\n2=Keypad bus\n";

TDeviceFrame DeviceInfo() {
    TDeviceFrame frame = test::SampleInfoFrame("R52");
    QByteArray data(reinterpret_cast<const char*>(frame.Data().data()),
                    static_cast<qsizetype>(frame.Data().size()));
    // Keeps the 60-byte fixed area and replaces the text part with these values: offered protocols
    // 0 to 3, panels 1 and 2, the RF range in Hz and three inputs, ending with a NUL like the
    // sample. Protocol 4 is in the catalogue but not offered, so naming it is refused.
    data = data.left(60) + "prt=0,1,2,3\npnL=1,2\nrFF=433050000\nrFT=434775000\ninC=3\n" + '\0';
    SetFrameData(frame, AsBytes(data));
    return frame;
}

TConfigView View() {
    TSettingsImage s = test::SampleSettings();
    // System code 1 is valid for protocol 2 (1, 2, 10) and for protocol 3 (0, 1). A change of
    // network 1 to protocol 3 therefore trips only on the account ID.
    s.SetSystemCode(Net::Net1, 1);
    ConfigFileParts parts = test::SampleParts(s);
    // The info record and profile are replaced before encoding, so the opened file carries this
    // device and catalogue, not the sample's.
    parts.infoRecord = DeviceInfo();
    parts.profileText = QByteArray(Profile) + '\0';
    const OpenConfigResult file = test::OpenParts(parts);
    EXPECT_TRUE(file.errorKey.isEmpty());
    return MakeConfigView(file);
}

// The default-codes catalogue: FASTLINK with a few codes (a missing key
// reads as "0"), CIDNET and PELO without sections.
const TConfigDataModule& Defaults() {
    // Built once on first use and shared by every test that passes it, as a pointer to const.
    static const TConfigDataModule defaults = [] {
        TConfigDataModule d;
        // A value of "-" leaves that code as it was, and a key the catalogue lacks reads as 0.
        d.LoadText(QStringLiteral("[eventCodes_FASTLINK]\nevent[test]=130\nrestore[test]=-\n"
                                  "event[lowBatteryCode]=131\nrestore[lowBatteryCode]=132\n"
                                  "restore[mciErrorCode]=-\n"
                                  "[inputs_FASTLINK]\nevent[1]=140\nrestore[1]=141\n"));
        return d;
    }();
    return defaults;
}

// Returns the plain text of the first field with that name. If there is none, it reports a failure
// and returns an empty string.
QString Text(const TConfigView& view, const QString& name) {
    for (const TNamedField& f : ListFields(view))
        if (f.name == name)
            return FieldText(f.value);
    ADD_FAILURE() << "no field " << name.toStdString();
    return {};
}

// Worked examples from the table: hex 1a2c is 6700; 65535 reads back as FFFF; octal 7777 is 4095;
// "r130 01 015" is stored in upper case; "on" is taken as yes; speed code 5 reads back as 19200
// baud. The two RF values are the ends of the device's range, so both ends are allowed.
TEST(FieldSetter, ValidValues_ChangeExactlyTheirFields) {
    const struct {
        std::vector<TFieldAssignment> set;
        const char* field; // read back through the field table
        const char* shows;
    } cases[] = {
        {{{"settings.network1.accountIdText", "1a2c"}}, "settings.network1.accountId", "6700"},
        {{{"network1.accountId", "65535"}}, "settings.network1.accountIdText", "FFFF"},
        {{{"network2.accountIdText", "7777"}}, "settings.network2.accountId", "4095"},
        {{{"network2.protocolName", "fastlink"},
          {"network2.accountIdText", "9999"},
          {"network2.system", "1"}},
         "settings.network2.accountId",
         "9999"},
        {{{"network1.protocol", "1"}, {"network1.accountId", "42"}},
         "settings.network1.protocolName",
         "FASTLINK"},
        {{{"network1.system", "10"}}, "settings.network1.system", "10"},
        {{{"network2.subgroup", "3"}}, "settings.network2.subgroup", "3"},
        {{{"network1.rf", "433050000"}}, "settings.network1.rf", "433050000"},
        {{{"network2.rf", "434775000"}}, "settings.network2.rf", "434775000"},
        {{{"network1.power", "3"}}, "settings.network1.power", "3"},
        {{{"network1.codes.test.event", "r130 01 015"}},
         "settings.network1.codes.test.event",
         "R130 01 015"},
        {{{"network2.codes.lowBatteryCode.restore", "0a0b"}},
         "settings.network2.codes.lowBatteryCode.restore",
         "0A0B"},
        {{{"network2.codes.centralUnitCode.event", "1234"}},
         "settings.network2.codes.centralUnitCode.event",
         "1234"},
        {{{"network1.inputs.IN3.type", "3"}}, "settings.network1.inputs.IN3.type", "3"},
        {{{"network1.inputs.IN3.delay", "1200000"}},
         "settings.network1.inputs.IN3.delay",
         "1200000"},
        {{{"network2.inputs.IN1.event", "FFFF"}}, "settings.network2.inputs.IN1.event", "FFFF"},
        {{{"adminCode", "2468"}}, "settings.adminCode", "2468"},
        {{{"settings.userCode", "A1b2C3"}}, "settings.userCode", "A1b2C3"},
        {{{"rights.power", "yes"}}, "settings.rights.power", "yes"},
        {{{"rights.identification", "no"}}, "settings.rights.identification", "no"},
        {{{"events.mciErrorCode", "on"}}, "settings.events.mciErrorCode", "yes"},
        {{{"panelType", "2"}}, "settings.panelName", "Keypad bus"},
        {{{"mci.speedCode", "5"}}, "settings.mci.speedBaud", "19200"},
        {{{"mci.active", "no"}}, "settings.mci.active", "no"},
        {{{"network1.testPeriodSeconds", "604800"}},
         "settings.network1.testPeriodSeconds",
         "604800"},
        {{{"network2.pingPeriodSeconds", "0"}}, "settings.network2.pingPeriodSeconds", "0"},
        {{{"network1.pingSendWhenNoEvent", "yes"}}, "settings.network1.pingSendWhenNoEvent", "yes"},
        {{{"network2.radioKey", "-1"}}, "settings.network2.radioKey", "-1"},
    };
    // The trace names the run by its first assignment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set.front().name.toStdString() + "=" + c.set.front().value.toStdString());
        TConfigView view = View();
        const TConfigView before = view;
        // No case in this table may be refused, so each refusal fails the test with its line as
        // the message.
        const auto refusals = SetFields(view, c.set, &Defaults());
        for (const TFieldRefusal& r : refusals)
            ADD_FAILURE() << RefusalLine(r).toStdString();
        EXPECT_EQ(Text(view, c.field), QString::fromLatin1(c.shows));
        // Only the named fields change (and, after a protocol change, the
        // network's codes): the date stays, no other field follows.
        const bool protocol = std::any_of(c.set.begin(), c.set.end(), [](const auto& a) {
            return a.name.contains(QLatin1String("protocol"));
        });
        // When any assignment names a protocol, the network's codes are reloaded, so code and
        // input differences are left out of the count.
        std::size_t others = 0;
        for (const TFieldDifference& d : DiffFields(before, view)) {
            EXPECT_NE(d.name, "settings.dateStamp");
            const bool code = d.name.contains(QLatin1String(".codes.")) ||
                              d.name.endsWith(QLatin1String(".event")) ||
                              d.name.endsWith(QLatin1String(".restore"));
            others += protocol && code ? 0 : 1;
        }
        // The number of fields that changed may not exceed the number of assignments.
        EXPECT_LE(others, c.set.size());
    }
}

// Worked examples from the table: hex 10000 is 65536, one past FFFF. 8 is no octal digit. Protocol
// 3's range starts at 1. Moving network 1 to protocol 3 keeps account 6699 (0x1A2B), which is
// above 4095, so the refusal names accountId rather than protocol. 25 is not a multiple of 20, and
// 30 seconds is not a whole minute.
TEST(FieldSetter, RefusedValues_NameFieldValueAndRangeAndChangeNothing) {
    const struct {
        std::vector<TFieldAssignment> set;
        const char* name;    // of the refusal
        const char* value;   // as reported
        const char* allowed; // part of the reason
    } cases[] = {
        {{{"network1.accountIdText", "10000"}},
         "settings.network1.accountIdText",
         "10000",
         "0 to 65535 (protocol 2 CIDNET; in hex digits 0 to FFFF)"},
        {{{"network1.accountIdText", "XYZ"}},
         "settings.network1.accountIdText",
         "XYZ",
         "hex digits"},
        {{{"network2.accountIdText", "8"}}, "settings.network2.accountIdText", "8", "oct digits"},
        {{{"network2.accountIdText", "0"}}, "settings.network2.accountIdText", "0", "1 to 4095"},
        {{{"network1.accountId", "-1"}}, "settings.network1.accountId", "-1", "0 to 65535"},
        {{{"network1.protocol", "4"}}, "settings.network1.protocol", "4", "1 FASTLINK, 2 CIDNET"},
        {{{"network1.protocol", "0"}}, "settings.network1.protocol", "0", "3 PELO"},
        {{{"network2.protocolName", "HIDDEN"}},
         "settings.network2.protocolName",
         "HIDDEN",
         "one of 1 FASTLINK"},
        // 6699 does not fit PELO's 1..4095, and CIDNET's system 1 stays valid.
        {{{"network1.protocol", "3"}},
         "settings.network1.accountId",
         "6699",
         "after the protocol change"},
        {{{"network1.system", "5"}}, "settings.network1.system", "5", "one of 1, 2, 10"},
        {{{"network1.rf", "1"}}, "settings.network1.rf", "1", "433050000 to 434775000 Hz"},
        {{{"network1.power", "4"}}, "settings.network1.power", "4", "2 (1.5 W) or 3 (5 W)"},
        {{{"network1.eventRepetitions", "9"}}, "settings.network1.eventRepetitions", "9", "1 to 8"},
        {{{"network1.codes.test.event", "E12"}},
         "settings.network1.codes.test.event",
         "E12",
         "code kind 2"},
        {{{"network1.codes.test.event", "X130 01 015"}},
         "settings.network1.codes.test.event",
         "X130 01 015",
         "code kind 2"},
        {{{"network2.codes.test.event", "12345"}},
         "settings.network2.codes.test.event",
         "12345",
         "exactly 4 hex digits"},
        {{{"network1.codes.test.restore", "E130 01 015"}},
         "settings.network1.codes.test.restore",
         "E130 01 015",
         "no such event code"},
        {{{"network1.inputs.IN4.type", "1"}},
         "settings.network1.inputs.IN4.type",
         "1",
         "the device has 3"},
        {{{"network2.inputs.IN1.type", "1"}},
         "settings.network2.inputs.IN1.type",
         "1",
         "no such input field"},
        {{{"network1.inputs.IN1.delay", "25"}},
         "settings.network1.inputs.IN1.delay",
         "25",
         "steps of 20"},
        {{{"network1.testPeriodSeconds", "30"}},
         "settings.network1.testPeriodSeconds",
         "30",
         "whole minutes"},
        {{{"network1.testDelayHours", "25"}}, "settings.network1.testDelayHours", "25", "0 to 24"},
        {{{"network1.identification", "3"}}, "settings.network1.identification", "3", "0 to 2"},
        {{{"panelType", "16"}}, "settings.panelType", "16", "1 Generic panel, 2 Keypad bus"},
        {{{"adminCode", "12"}}, "settings.adminCode", "12", "4 to 6 characters"},
        {{{"userCode", "12 45"}}, "settings.userCode", "12 45", "no blanks"},
        {{{"mci.selfAddress", "0"}}, "settings.mci.selfAddress", "0", "1 to 8"},
        {{{"rights.power", "maybe"}}, "settings.rights.power", "maybe", "yes or no"},
        {{{"device.serial", "1"}}, "device.serial", "1", "describes the device"},
        {{{"dateStamp", "2027-01-01"}}, "settings.dateStamp", "2027-01-01", "every write"},
        {{{"network1.codeKind", "3"}}, "settings.network1.codeKind", "3", "follows from"},
        {{{"network2.pingSendWhenNoEvent", "yes"}},
         "settings.network2.pingSendWhenNoEvent",
         "yes",
         "events.centralUnitCode"},
        {{{"network3.on", "yes"}}, "settings.network3.on", "yes", "no such field"},
        // A valid change beside a refused one is not made either.
        {{{"network1.power", "3"}, {"network1.rf", "434775001"}},
         "settings.network1.rf",
         "434775001",
         "434775000 Hz"},
    };
    for (const auto& c : cases) {
        // The trace names the last assignment, which is the refused one in the mixed case.
        SCOPED_TRACE(c.set.back().name.toStdString() + "=" + c.set.back().value.toStdString());
        TConfigView view = View();
        const TSettingsImage before = view.settings;
        const auto refusals = SetFields(view, c.set, &Defaults());
        // Each case yields exactly one refusal, under the full "settings." name, with the value as
        // typed.
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].name, QString::fromLatin1(c.name));
        EXPECT_EQ(refusals[0].value, QString::fromLatin1(c.value));
        EXPECT_TRUE(refusals[0].reason.contains(QLatin1String(c.allowed)))
            << RefusalLine(refusals[0]).toStdString();
        // Refusal is all or nothing: the image equals the one before, even when another assignment
        // in the run was valid.
        EXPECT_TRUE(view.settings == before);
    }
}

// A protocol changed through `set` does what the window does: the network
// takes the new protocol's default codes, in its code kind, before the codes
// the run gives itself; without default codes it is refused unless the run
// gives every code of the network.
TEST(FieldSetter, ProtocolChange_LoadsTheDefaultCodesOfTheNewProtocol) {
    const TConfigView original = View();
    TConfigView view = original;
    // The specialCode assignment comes before the protocol change in the list, yet it survives.
    // Defaults are loaded first and the run's own codes are applied after them.
    ASSERT_TRUE(SetFields(view,
                          {{"network2.codes.specialCode.event", "77"},
                           {"network2.protocolName", "fastlink"},
                           {"network2.accountId", "12"},
                           {"network2.system", "1"}},
                          &Defaults())
                    .empty());
    // Expected results: 130, 131, 132, 140 and 141 come from the catalogue, 77 comes from the run,
    // and keys the catalogue lacks, such as errorCode and the IN3 restore, read as 0.
    const struct {
        const char* field;
        const char* shows;
    } codes[] = {
        {"codes.test.event", "130"},
        {"codes.lowBatteryCode.event", "131"},
        {"codes.lowBatteryCode.restore", "132"},
        {"codes.specialCode.event", "77"},
        {"codes.errorCode.event", "0"},
        {"inputs.IN1.event", "140"},
        {"inputs.IN1.restore", "141"},
        {"inputs.IN3.restore", "0"},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(Text(view, QStringLiteral("settings.network2.") + c.field),
                  QString::fromLatin1(c.shows));
    }
    // The code left by "-" keeps its bytes; network 1 is untouched.
    EXPECT_EQ(view.settings.EventCode(Net::Net2, NetworkEvent::MciErrorRestore),
              original.settings.EventCode(Net::Net2, NetworkEvent::MciErrorRestore));
    EXPECT_EQ(Text(view, "settings.network1.codes.test.event"),
              Text(original, "settings.network1.codes.test.event"));
    // diff names every code whose text in its network's kind changed.
    QStringList names;
    // DiffFields compares code texts in each network's code kind, so IN2's event is listed too,
    // though the run never names it.
    for (const TFieldDifference& d : DiffFields(original, view))
        names << d.name;
    EXPECT_TRUE(names.contains("settings.network2.codes.test.event"))
        << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains("settings.network2.inputs.IN2.event"))
        << names.join(u' ').toStdString();

    TConfigView without = original;
    // Without the catalogue pointer there are no default codes, and this run does not give every
    // code of the network, so the protocol change is refused.
    const auto refusals = SetFields(without, {{"network2.protocolName", "fastlink"},
                                              {"network2.accountId", "12"},
                                              {"network2.system", "1"}});
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].name, "settings.network2.protocolName");
    EXPECT_TRUE(refusals[0].reason.contains(QLatin1String("default codes")))
        << RefusalLine(refusals[0]).toStdString();
    // The reason also names a code the run leaves out.
    EXPECT_TRUE(refusals[0].reason.contains(QLatin1String("codes.test.event")))
        << RefusalLine(refusals[0]).toStdString();
    EXPECT_TRUE(without.settings == original.settings);
}

// A code the device cannot store is refused by name of its character, never
// stored as "?" (which would give two codes one byte form).
TEST(FieldSetter, AccessCodeWithACharacterTheDeviceCannotStore_IsRefusedByName) {
    // The euro sign and ł cannot be stored by the device. é can, as a single byte (see below).
    const struct {
        const char* name;
        QString value;
        const char* says;
    } cases[] = {
        {"adminCode", QStringLiteral("\u20AC123"), "\u20AC"},
        {"userCode", QStringLiteral("\u0142234"), "\u0142"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConfigView view = View();
        const TSettingsImage before = view.settings;
        // Access codes need no default-codes catalogue, so none is passed.
        const auto refusals = SetFields(view, {{QString::fromLatin1(c.name), c.value}});
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_TRUE(refusals[0].reason.contains(QString::fromUtf8(c.says)))
            << RefusalLine(refusals[0]).toStdString();
        EXPECT_TRUE(refusals[0].reason.contains(QLatin1String("cannot store")))
            << RefusalLine(refusals[0]).toStdString();
        EXPECT_TRUE(view.settings == before);
    }
    TConfigView view = View();
    // é is accepted and stored as the single byte E9.
    EXPECT_TRUE(SetFields(view, {{"adminCode", QStringLiteral("\u00E9123")}}).empty());
    // The literal is split so that the escape \xE9 does not take in the digits 123 that follow it.
    EXPECT_EQ(view.settings.AdminCode(), QByteArray("\xE9"
                                                    "123"));
}

// Every settings field `show` names can be set: with its own value it is
// either taken unchanged or refused for the value, never for the name.
TEST(FieldSetter, EveryShownSettingsField_IsKnownByName) {
    const TConfigView original = View();
    for (const TNamedField& f : ListFields(original)) {
        // Only settings fields that are always compared are tried. The date stamp is skipped
        // because every write sets it and SetFields refuses it.
        if (!f.name.startsWith(QLatin1String("settings.")) || f.compare != TFieldCompare::Always ||
            f.name == u"settings.dateStamp")
            continue;
        SCOPED_TRACE(f.name.toStdString());
        TConfigView view = original;
        // Each field is set to its own shown text, which must either parse back to the same bytes
        // or be refused.
        const auto refusals = SetFields(view, {{f.name, FieldText(f.value)}});
        // A refusal must be about the value, with a reason starting "allowed:", never about an
        // unknown name.
        if (refusals.empty())
            EXPECT_TRUE(view.settings == original.settings);
        else
            EXPECT_TRUE(refusals[0].reason.startsWith(QLatin1String("allowed:")))
                << RefusalLine(refusals[0]).toStdString();
    }
}

TEST(FieldSetter, Assignments_SplitAtTheFirstEqualsSign) {
    // The name is trimmed and the split is at the first =, so the value keeps its later = signs.
    const auto a = ParseAssignment(QStringLiteral(" settings.userCode =ab=cd"));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->name, "settings.userCode");
    EXPECT_EQ(a->value, "ab=cd");
    // An empty name, or text without =, gives no assignment.
    EXPECT_FALSE(ParseAssignment(QStringLiteral("=5")).has_value());
    EXPECT_FALSE(ParseAssignment(QStringLiteral("novalue")).has_value());
}

TEST(ChangeList, WrittenImage_IsListedInTheUsersTerms) {
    const TConfigView device = View();
    TConfigView next = device;
    // One run that changes a hex account ID, network 2's protocol together with its account and
    // system, and the panel.
    ASSERT_TRUE(SetFields(next,
                          {{"network1.accountIdText", "1A2C"},
                           {"network2.protocol", "1"},
                           {"network2.accountId", "12"},
                           {"network2.system", "1"},
                           {"panelType", "2"}},
                          &Defaults())
                    .empty());
    // ListSettingChanges compares the device view with the raw record that would be written.
    auto changes = ListSettingChanges(device, next.settings.Record());
    // The codes that the protocol's defaults changed are listed in the new kind.
    const auto code = std::find_if(changes.begin(), changes.end(), [](const TSettingChange& c) {
        return c.name == "settings.network2.codes.test.event";
    });
    ASSERT_NE(code, changes.end());
    // 130 is protocol 1's default test code from Defaults, shown in that protocol's code kind.
    EXPECT_EQ(code->after, "130");
    // Network 2's reloaded codes and inputs are dropped, leaving the five named changes.
    std::erase_if(changes, [](const TSettingChange& c) {
        return c.network == 2 && (c.field.startsWith(QLatin1String("codes.")) ||
                                  c.field.startsWith(QLatin1String("inputs.")));
    });
    // Values pair the number with its shown form where the two differ: 6699 (1A2B), octal 511
    // (777), and protocol and panel numbers with their names. FASTLINK's decimal 12 has no second
    // form.
    const std::vector<TSettingChange> expected = {
        {"settings.panelType", 0, "panelType", "1 (Generic panel)", "2 (Keypad bus)"},
        {"settings.network1.accountId", 1, "accountId", "6699 (1A2B)", "6700 (1A2C)"},
        {"settings.network2.protocol", 2, "protocol", "3 (PELO)", "1 (FASTLINK)"},
        {"settings.network2.accountId", 2, "accountId", "511 (777)", "12"},
        {"settings.network2.system", 2, "system", "0", "1"},
    };
    // Each change carries its label and shown values from the field table.
    ASSERT_EQ(changes.size(), expected.size());
    // Label keys and their networks come from the field table.
    EXPECT_EQ(changes[1].label.key, "Network1AccountID1");
    EXPECT_EQ(changes[1].label.network, 1);
    EXPECT_EQ(changes[0].label.key, "SecurityPanel");
    EXPECT_EQ(changes[1].shownAfter, (TFieldShown{"1A2C", {}, {}}));
    EXPECT_EQ(changes[2].shownBefore, (TFieldShown{"PELO", {}, {}}));
    EXPECT_EQ(changes[2].shownAfter, (TFieldShown{"FASTLINK", {}, {}}));
    // Labels and shown values are cleared so that the rest of each change can be compared with
    // plain expected values.
    for (TSettingChange& c : changes) {
        c.label = {};
        c.shownBefore = {};
        c.shownAfter = {};
    }
    EXPECT_EQ(changes, expected);
    // Without a language, ChangeLine uses the field name and the before and after texts.
    EXPECT_EQ(ChangeLine(changes[1]), "settings.network1.accountId: 6699 (1A2B) -> 6700 (1A2C)");
    // Writing back the device's own record lists no changes.
    EXPECT_TRUE(ListSettingChanges(device, device.settings.Record()).empty());
}

TEST(ChangeList, OnlyUninterpretedBytesDiffer_TheyAreNamedByOffset) {
    const TConfigView device = View();
    TSettingsImage next = device.settings;
    // Offsets 100 and 101 belong to no named field, so their changes are reported together under
    // settings.raw.
    next.SetU8(100, static_cast<uint8_t>(next.U8(100) + 1));
    next.SetU8(101, 0x5A);
    const auto changes = ListSettingChanges(device, next.Record());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].name, "settings.raw");
    // Each byte is written as offset:hex with two lowercase digits. Byte 100 goes from 00 to 01
    // and byte 101 from 00 to 5a.
    EXPECT_EQ(changes[0].before, "100:00 101:00");
    EXPECT_EQ(changes[0].after, "100:01 101:5a");
}

} // namespace
} // namespace r52
