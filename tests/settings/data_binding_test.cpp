// The binding tables and the routines of the core: named event nodes over the
// event codes and on/off tables, the input blocks, the date stamp.
#include "protocol/packet_manager.h"
#include "settings/data_binding.h"
#include "settings/memory_tables.h"
#include "settings/settings_bindings.h"
#include "settings/settings_image.h"

#include <QDate>
#include <gtest/gtest.h>
#include <set>

namespace r52 {
namespace {

namespace sl = settings_layout;

// The settings rows carry their numbers 1 to 93 in table order.
TEST(BindingTables, HoldFourInformationAndNinetyThreeSettingsBindingsInOrder) {
    const auto info = DeviceInfoBindingTable();
    const auto settings = SettingsBindingTable();
    ASSERT_EQ(info.size(), 4u);
    ASSERT_EQ(settings.size(), 93u);
    for (std::size_t i = 0; i < settings.size(); ++i)
        EXPECT_EQ(settings[i].number, static_cast<int>(i) + 1);
    // The order the passes rely on: protocols before account IDs, network 1
    // inputs before network 2's, codes before the rights.
    EXPECT_STREQ(settings[12].target, "Format1Cmb");
    EXPECT_STREQ(settings[16].target, "Network1AccountID1Edt");
    // Rows 52 and 53 bind the first two input blocks.
    EXPECT_EQ(settings[51].offset, sl::InputBlock[0]);
    EXPECT_EQ(settings[52].offset, sl::InputBlock[1]);
    EXPECT_STREQ(settings[0].target, "UserCodeEdt");
    EXPECT_STREQ(settings[1].target, "AdminCodeEdt");
}

TEST(BindingTables, EveryFieldLiesInsideTheSettingsData) {
    for (const TBindingRow& row : SettingsBindingTable()) {
        SCOPED_TRACE(row.number);
        // The width a row covers depends on its kind: 4 for Int32, 6 for Text, a whole block for
        // InputBlock, 3 for DateStamp, a whole event code for a Byte row shown by Node, and 1
        // otherwise.
        const std::size_t width = row.kind == binding_kind::Int32        ? 4
                                  : row.kind == binding_kind::Text       ? 6
                                  : row.kind == binding_kind::InputBlock ? sl::InputBlockSize
                                  : row.kind == binding_kind::DateStamp  ? 3
                                  : row.show == TBindRoutine::Node && row.kind == binding_kind::Byte
                                      ? sl::EventCodeSize
                                      : 1;
        EXPECT_LE(row.offset + width, sl::DataSize);
    }
}

TEST(BindingTables, NodeNamesNameAnEventOfTheOnOffTable) {
    std::set<QString> events;
    for (const TEventInfo& e : EventList())
        events.insert(QString::fromLatin1(e.key));
    for (const TBindingRow& row : SettingsBindingTable()) {
        if (row.show != TBindRoutine::Node)
            continue;
        // The field part of each node name must be the key of some event in EventList.
        const TNodeName n = ParseNodeName(QString::fromLatin1(row.target));
        EXPECT_TRUE(events.count(n.field)) << row.target;
    }
}

TEST(NodeName, PartsOfTheName) {
    struct Case {
        const char* name;
        const char* field;
        bool onOff;
        int network;
        bool restore;
    } const cases[] = {
        {"test_1", "test", true, 1, false},
        {"lowBatteryCode_0_1_1", "lowBatteryCode", false, 1, true},
        {"centralUnitCode_0_2_0", "centralUnitCode", false, 2, false},
        {"mciErrorCode_0_2_1", "mciErrorCode", false, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TNodeName n = ParseNodeName(QString::fromLatin1(c.name));
        EXPECT_EQ(n.field, QString::fromLatin1(c.field));
        EXPECT_EQ(n.onOff, c.onOff);
        EXPECT_EQ(n.network, c.network);
        EXPECT_EQ(n.restore, c.restore);
    }
}

// The core routines on a settings handler, with network 1 in Contact ID
// codes and network 2 in four hex digits.
class CoreRoutines : public ::testing::Test {
protected:
    R52PacketManager manager;
    TMemoryTables tables;
    TBindingTables bind;
    // Read through reportingGate each time the gate is asked, so a test can close it after Show
    // and before Collect.
    bool gateOpen = true;

    void SetUp() override {
        // Identity translation keeps the shown texts equal to the keys, so cells are found by
        // their plain event keys.
        FillEventRows(tables.EventCodesTable(), [](const QString& k) { return k; });
        // Five input rows, the count ShowFills checks is kept after Show.
        ResetInputRows(tables.InputTable(), 5);
        bind.eventCodes = &tables.EventCodesTable();
        bind.onOff = &tables.onOffTable();
        bind.inputs = &tables.InputTable();
        bind.translate = [](const QString& k) { return k; };
        bind.reportingGate = [this] { return gateOpen; };
        // Network 1 codes are shown as Contact ID text such as "E602 00 000", and network 2 codes
        // as four hex digits such as "0602".
        bind.codeForm = [](int network, const TDeviceFrame&) {
            return network == 1 ? TCodeForm{CodeKind::ContactId, 0}
                                : TCodeForm{CodeKind::HexDigits, 4};
        };
        (void)CreateBindings(manager,
                             [this](TBindRoutine r, TRoutineRole role, const TBindingRow&) {
                                 // Each binding row gets the core routine for its routine and
                                 // role, all working on the same tables through bind.
                                 return CoreRoutine(r, role, bind);
                             });
    }

    // The handler registered for frame type 4, the type of the settings record.
    R52DataHandler& Settings() { return *manager.Get(4); }
    // Rebuilds an image from the handler's current record, so it reflects the latest Collect.
    TSettingsImage Image() { return TSettingsImage(Settings().Record()); }
    // Dispatch sends the record to the handler for its frame type, whose show routines fill the
    // tables. Sample sets type 4 so it reaches Settings().
    void Show(const TSettingsImage& image) { ASSERT_TRUE(manager.Dispatch(image.Record())); }
    // The row is the one whose "event" column holds the event key, which the identity translation
    // keeps equal to the key.
    QString Cell(const char* event, const char* column) {
        const int row = LocateRow(tables.EventCodesTable(), QStringLiteral("event"),
                                  QString::fromLatin1(event));
        return FieldValue(tables.EventCodesTable(), row, QString::fromLatin1(column)).toString();
    }
    void SetCell(const char* event, const char* column, const QString& value) {
        const int row = LocateRow(tables.EventCodesTable(), QStringLiteral("event"),
                                  QString::fromLatin1(event));
        SetFieldValue(tables.EventCodesTable(), row, QString::fromLatin1(column), value);
    }

    // Enables test and low battery in the first enable byte and central unit in the second, with
    // codes in both networks' forms. The first input of network 1 gets timeout 3, type 2 and event
    // and restore codes.
    static TSettingsImage Sample() {
        TSettingsImage image;
        image.Record().SetFrameType(4);
        image.SetU8(sl::EventEnables1, sl::EnableTest | sl::EnableLowBattery);
        image.SetU8(sl::EventEnables2, sl::EnableCentralUnit);
        image.SetEventCode(ReportingNetwork::Net1, NetworkEvent::Test,
                           EventCodeFromText(QStringLiteral("E602 00 000"), CodeKind::ContactId));
        image.SetEventCode(ReportingNetwork::Net2, NetworkEvent::Test,
                           EventCodeFromText(QStringLiteral("0602"), CodeKind::HexDigits));
        InputEntry in;
        in.timeoutStored = 3;
        in.type = 2;
        in.eventCode = EventCodeFromText(QStringLiteral("E130 01 001"), CodeKind::ContactId);
        in.restoreCode = EventCodeFromText(QStringLiteral("R130 01 001"), CodeKind::ContactId);
        image.SetInput(ReportingNetwork::Net1, 0, in);
        InputEntry in2;
        in2.eventCode = EventCodeFromText(QStringLiteral("1301"), CodeKind::HexDigits);
        image.SetInput(ReportingNetwork::Net2, 0, in2);
        return image;
    }
};

TEST_F(CoreRoutines, ShowFillsOnOffAndCodeColumnsInEachNetworksCodeKind) {
    Show(Sample());
    EXPECT_EQ(Cell("test", "isOn"), QStringLiteral("Yes"));
    EXPECT_EQ(Cell("test", "typeEvents"), QStringLiteral("Yes"));
    EXPECT_EQ(Cell("SleepModeCode", "isOn"), QStringLiteral("No"));
    EXPECT_EQ(Cell("centralUnitCode", "isOn"), QStringLiteral("Yes"));
    EXPECT_EQ(Cell("test", "eventCode1"), QStringLiteral("E602 00 000"));
    EXPECT_EQ(Cell("test", "eventCode2"), QStringLiteral("0602"));
    const auto& in = tables.InputTable();
    EXPECT_EQ(FieldValue(in, 0, "input").toString(), QStringLiteral("IN1"));
    // The stored timeout 3 is shown as 60, twenty times larger.
    EXPECT_EQ(FieldValue(in, 0, "timeout").toInt(), 60);
    EXPECT_EQ(FieldValue(in, 0, "type").toInt(), 2);
    EXPECT_EQ(FieldValue(in, 0, "eventCode1").toString(), QStringLiteral("E130 01 001"));
    EXPECT_EQ(FieldValue(in, 0, "eventCode2").toString(), QStringLiteral("1301"));
    EXPECT_EQ(in.rowCount(), 5);
}

TEST_F(CoreRoutines, CollectWritesChangedCellsAndStampsTheDate) {
    Show(Sample());
    SetCell("test", "isOn", QStringLiteral("No"));
    SetCell("SleepModeCode", "isOn", QStringLiteral("Yes"));
    SetCell("test", "eventCode1", QStringLiteral("E601 00 000"));
    SetFieldValue(tables.InputTable(), 0, "timeout", 400);
    Settings().Collect();
    const TSettingsImage after = Image();
    // The test bit is cleared and the sleep mode bit set from the edited cells, and low battery
    // stays from Sample.
    EXPECT_EQ(after.U8(sl::EventEnables1), sl::EnableLowBattery | sl::EnableSleepMode);
    EXPECT_EQ(EventCodeToText(after.EventCode(ReportingNetwork::Net1, NetworkEvent::Test),
                              CodeKind::ContactId),
              QStringLiteral("E601 00 000"));
    // The 400 entered is stored as 400 / 20 = 20.
    EXPECT_EQ(after.Input(ReportingNetwork::Net1, 0).timeoutStored, 20);
    // Collect stamps the record with today's date.
    EXPECT_EQ(after.DateStamp(), QDate::currentDate());
}

TEST_F(CoreRoutines, ClosedReportingGateKeepsEnablesAndCodes) {
    const TSettingsImage sample = Sample();
    Show(sample);
    gateOpen = false;
    SetCell("test", "isOn", QStringLiteral("No"));
    SetCell("test", "eventCode1", QStringLiteral("E601 00 000"));
    Settings().Collect();
    // With the gate closed, Collect leaves the enable byte and the code as Show found them, even
    // though their cells were edited.
    EXPECT_EQ(Image().U8(sl::EventEnables1), sample.U8(sl::EventEnables1));
    EXPECT_EQ(Image().EventCode(ReportingNetwork::Net1, NetworkEvent::Test),
              sample.EventCode(ReportingNetwork::Net1, NetworkEvent::Test));
}

// A code whose text form cannot carry all its bytes (a kind-3 code shows 4 of
// its 12 digits) keeps them while the cell still shows what was read.
TEST_F(CoreRoutines, UntouchedCodesKeepBytesTheirTextCannotShow) {
    TSettingsImage odd = Sample();
    // Six bytes, of which the four-hex-digit form shows only "0602".
    const EventCodeBytes wide = {0x06, 0x02, 0xAB, 0xCD, 0xEF, 0x01};
    odd.SetEventCode(ReportingNetwork::Net2, NetworkEvent::Test, wide);
    InputEntry in = odd.Input(ReportingNetwork::Net2, 1);
    in.restoreCode = wide;
    odd.SetInput(ReportingNetwork::Net2, 1, in);
    Show(odd);
    EXPECT_EQ(Cell("test", "eventCode2"), QStringLiteral("0602"));
    Settings().Collect();
    // The unedited cell's text would give only 0602; Collect must keep all six bytes as read.
    EXPECT_EQ(Image().EventCode(ReportingNetwork::Net2, NetworkEvent::Test), wide);
    EXPECT_EQ(Image().Input(ReportingNetwork::Net2, 1).restoreCode, wide);
}

TEST_F(CoreRoutines, EventWithoutARowIsSkippedBothWays) {
    // With no event rows, the node routines have no cell to read or write.
    tables.EventCodesTable().removeRows(0, tables.EventCodesTable().rowCount());
    const TSettingsImage sample = Sample();
    Show(sample);
    Settings().Collect();
    TSettingsImage expected = sample;
    // The date stamp is the only part Collect is expected to change.
    expected.SetDateStamp(QDate::currentDate());
    EXPECT_EQ(Image().Record(), expected.Record());
}

} // namespace
} // namespace r52
