/*
 * Tests for the field table. A sample configuration file is opened into a view, and ListFields
 * flattens that view into named fields. The tests check the texts of those fields, how
 * FieldsToJson nests the dotted names, that every name is unique, and what DiffFields reports
 * between two views. Each diff case mutates a fresh sample settings image and its file parts,
 * copies the settings record back into the parts, and compares the new view with the untouched
 * sample view.
 */
#include "config_sample.h"
#include "settings/field_table.h"

#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace r52 {
namespace {

using test::OpenParts;
using test::SampleParts;
using test::SampleSettings;

// Opens the parts, the sample by default, and returns a view of them. A non-empty error key fails
// the test, but the view is still returned, so the later checks also report.
TConfigView SampleView(const ConfigFileParts& parts = SampleParts()) {
    const OpenConfigResult file = OpenParts(parts);
    EXPECT_TRUE(file.errorKey.isEmpty()) << file.errorKey.toStdString();
    return MakeConfigView(file);
}

// Returns the text of the first field with this name. A missing name records a failure and returns
// an empty string, so the caller's comparison fails as well instead of the test aborting.
QString TextOf(const std::vector<TNamedField>& fields, const QString& name) {
    for (const TNamedField& f : fields)
        if (f.name == name)
            return FieldText(f.value);
    ADD_FAILURE() << "no field " << name.toStdString();
    return {};
}

TEST(FieldTable, SampleFile_ShowsFieldsInTheFormsOfTheirProtocols) {
    const auto fields = ListFields(SampleView());
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"device.serial", "52004711"},
        {"device.model", "R52C"},
        {"device.firmware", "V150512"},
        {"device.bootloader", "BL1.07"},
        {"accessCode", "5678"},
        {"settings.adminCode", "1234"},
        {"settings.userCode", "5678"},
        {"settings.rights.accountId", "yes"},
        {"settings.rights.protocol", "no"},
        {"settings.panelName", "Generic panel"},
        {"settings.dateStamp", "2026-12-01"},
        {"settings.checksumValid", "yes"},
        {"settings.network1.protocolName", "CIDNET"},
        {"settings.network1.accountIdText", "1A2B"},
        {"settings.network1.codes.test.event", "E602 00 000"},
        {"settings.network1.codes.lowBatteryCode.restore", "?000 00 000"},
        {"settings.network2.protocolName", "PELO"},
        {"settings.network2.accountIdText", "777"},
        {"settings.network2.codes.test.event", "12AB"},
        {"settings.network2.inputs.IN5.restore", "0000"},
    };
    // The trace puts each field's name into any failure message from this loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(fields, c.name), QString::fromLatin1(c.text));
    }
}

TEST(FieldTable, Json_NestsAlongTheNamesWithNumbersAsNumbers) {
    // Numeric fields become JSON numbers rather than display text, so the account ID shown as
    // "1A2B" reads back as 0x1A2B.
    const QJsonObject json = FieldsToJson(ListFields(SampleView()));
    EXPECT_TRUE(json["device"]["serial"].isDouble());
    EXPECT_EQ(json["device"]["serial"].toInteger(), 52004711);
    EXPECT_EQ(json["settings"]["network1"]["accountId"].toInteger(), 0x1A2B);
    EXPECT_EQ(json["settings"]["network1"]["protocol"].toInteger(), 2);
    // The raw record is hex text with two characters per byte, so this length stands for 510
    // bytes.
    EXPECT_EQ(json["settings"]["raw"].toString().size(), 2 * 510);
    EXPECT_EQ(json["settings"]["network1"]["inputs"]["IN1"]["type"].toInteger(), 0);
    EXPECT_TRUE(json["profileText"].toString().contains("CIDNET"));
}

TEST(FieldTable, FieldNames_AreUnique) {
    const auto fields = ListFields(SampleView());
    QStringList names;
    for (const TNamedField& f : fields)
        names.append(f.name);
    // The set drops duplicate names, so equal sizes mean no name repeats.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
}

TEST(FieldTable, Diff_NamesExactlyTheChangedFields) {
    using Change = std::function<void(ConfigFileParts&, TSettingsImage&)>;
    const struct {
        const char* scenario;
        Change change;
        QStringList expected;
    } cases[] = {
        {"nothing", [](ConfigFileParts&, TSettingsImage&) {}, {}},
        {"account ID",
         [](ConfigFileParts&, TSettingsImage& s) {
             s.SetAccountId(ReportingNetwork::Net1, 0x1A2C);
         },
         {"settings.network1.accountId"}},
        {"admin code and a right",
         [](ConfigFileParts&, TSettingsImage& s) {
             (void)s.SetAdminCode("4321");
             // Setting the power right adds exactly one rights field to the diff, next to the
             // admin code.
             s.SetUserRights(s.UserRights() | settings_layout::RightPower);
         },
         {"settings.adminCode", "settings.rights.power"}},
        {"input code of network 2",
         [](ConfigFileParts&, TSettingsImage& s) {
             InputEntry e = s.Input(ReportingNetwork::Net2, 2);
             // Index 2 shows up as IN3 in the expected name, so input names count from one.
             e.restoreCode = EventCodeFromText("0602", CodeKind::HexDigits);
             s.SetInput(ReportingNetwork::Net2, 2, e);
         },
         {"settings.network2.inputs.IN3.restore"}},
        {"event enables of both bytes",
         [](ConfigFileParts&, TSettingsImage& s) {
             s.SetBit(settings_layout::EventEnables1, settings_layout::EnableSleepMode, true);
             s.SetBit(settings_layout::EventEnables2, settings_layout::EnableCentralUnit, true);
         },
         {"settings.events.SleepModeCode", "settings.events.centralUnitCode"}},
        {"an uninterpreted settings byte",
         [](ConfigFileParts&, TSettingsImage& s) { s.SetU8(60, 0x5A); },
         {"settings.raw"}},
        {"an uninterpreted information byte",
         [](ConfigFileParts& p, TSettingsImage&) { p.infoRecord.DataArea()[50] = 7; },
         {"device.raw"}},
        {"the code held at saving",
         [](ConfigFileParts& p, TSettingsImage&) { p.accessCode = "1234"; },
         {"accessCode"}},
    };
    // The baseline view is built once, and every case is diffed against it.
    const TConfigView a = SampleView();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Each case gets its own image and parts, so one case's change cannot leak into the next.
        TSettingsImage settings = SampleSettings();
        ConfigFileParts parts = SampleParts(settings);
        c.change(parts, settings);
        // Changes to the image reach the view only through this copy; without it, the settings
        // cases would show no difference.
        parts.settingsRecord = settings.Record();
        QStringList names;
        // The names are compared as an ordered list, so the expected names must also follow
        // DiffFields' output order.
        for (const TFieldDifference& d : DiffFields(a, SampleView(parts)))
            names.append(d.name);
        EXPECT_EQ(names, c.expected);
    }
}

// Codes are compared as their texts in each network's kind: the same bytes
// under another protocol are other codes, and diff says so.
TEST(FieldTable, Diff_ProtocolOfAnotherCodeKind_NamesTheCodesThatReadOtherwise) {
    TSettingsImage settings = SampleSettings();
    settings.SetProtocol(ReportingNetwork::Net1, 3); // CIDNET (kind 2) -> PELO (kind 3)
    QStringList names;
    QString testEvent;
    // The protocol changes only in the image passed to SampleParts, so the second view decodes
    // network 1's unchanged code bytes as the other kind.
    for (const TFieldDifference& d : DiffFields(SampleView(), SampleView(SampleParts(settings)))) {
        names << d.name;
        if (d.name == "settings.network1.codes.test.event")
            testEvent = d.a + " -> " + d.b;
    }
    EXPECT_TRUE(names.contains("settings.network1.protocol"));
    // The same test-event bytes read "E602 00 000" under CIDNET and "0160" under PELO.
    EXPECT_EQ(testEvent, "E602 00 000 -> 0160");
    EXPECT_TRUE(names.contains("settings.network1.inputs.IN5.restore"));
    // Network 2 keeps its protocol, so none of its fields may appear in the diff.
    EXPECT_TRUE(names.filter("settings.network2.").isEmpty());
}

TEST(FieldTable, Diff_CarriesBothValues) {
    TSettingsImage settings = SampleSettings();
    settings.SetTestDelayHours(ReportingNetwork::Net2, 7);
    const auto diff = DiffFields(SampleView(), SampleView(SampleParts(settings)));
    // ASSERT stops the test before diff[0] is indexed when the count is wrong.
    ASSERT_EQ(diff.size(), 1u);
    // The difference carries both values as text: the old delay 0 and the new delay 7.
    EXPECT_EQ(diff[0], (TFieldDifference{"settings.network2.testDelayHours", "0", "7"}));
}

} // namespace
} // namespace r52
