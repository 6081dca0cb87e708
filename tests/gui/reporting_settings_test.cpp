// The reporting networks panel and the frequency list on the real main
// window, against the simulated R52 and its catalogue.
#include "i18n/g_language.h"
#include "main_window_test.h"
#include "settings/config_data_module.h"
#include "settings/frequency_filter.h"
#include "settings/frequency_list_store.h"
#include "settings/memory_tables.h"
#include "ui/main/main_form.h"
#include "ui/reporting/frequency_form.h"
#include "ui/reporting/frequency_list_frame.h"
#include "ui/reporting/reporting_settings_frame.h"
#include "ui/reporting/reporting_state.h"
#include "ui/reporting/rf_code_combo.h"
#include "ui/reporting/zel_hex_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

// One message the form showed through the messenger, kept in showing order so a test can count the
// questions asked and collect the error texts since the last clear of the list.
struct ShownMessage {
    TMessageKind kind;
    QString text;
};

// Translates the key at call time, so an expectation built with it matches whichever language is
// current, including after a language switch.
QString T(const char* key) {
    return TGLanguage::Instance().Translate(QString::fromLatin1(key));
}

// Runs the real main window with a messenger that records every message instead of showing it.
// Questions are answered from a flag, so a test can take either branch of a confirmation.
class ReportingSettingsTest : public test::MainWindowTest {
protected:
    // Filled by the messenger in showing order; tests clear it right before the step whose
    // messages they check.
    std::vector<ShownMessage> messages;
    // The messenger returns this only for Question messages; every other kind gets true.
    bool answer = true; // how questions are answered

    // Takes the end-of-test shot, named after the running test, while the form still exists, then
    // hands over to the base teardown.
    void TearDown() override {
        // Tests that never created a form take no shot.
        if (form)
            Shot(::testing::UnitTest::GetInstance()->current_test_info()->name());
        MainWindowTest::TearDown();
    }

    // With R52_SHOT_DIR set, the window as it looks now (and at the end of a test).
    void Shot(const char* name) const {
        // Without the variable the method returns at once, so normal runs write no files.
        if (qEnvironmentVariableIsEmpty("R52_SHOT_DIR"))
            return;
        // Lets pending events be processed so the grab shows the latest state rather than the last
        // paint.
        QTest::qWait(50);
        form->grab().save(QDir(qEnvironmentVariable("R52_SHOT_DIR"))
                              .filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    // Builds the form on the fixture's temporary program and settings folders and replaces the
    // messenger, so nothing blocks on a dialog.
    void CreateForm() {
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        // Records each message. A question answers with the fixture's flag, and every other kind
        // answers true.
        options.messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                   const QString& text) {
            messages.push_back({kind, text});
            return kind == TMessageKind::Question ? answer : true;
        };
        // The form is shown so that visibility checks in the tests reflect the real layout.
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
        // The event rows as the event codes page keeps them.
        FillEventRows(form->Tables().EventCodesTable(),
                      [](const QString& key) { return TGLanguage::Instance().Translate(key); });
    }

    // Connect(true) must succeed. Then the method waits up to ten seconds for ButtonsPnl to become
    // enabled, which the tests take as the end of the connection.
    void Connect() {
        ASSERT_TRUE(form->Connect(true));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return Child<QWidget>("ButtonsPnl")->isEnabled(); }, 10000));
    }

    // Network n's protocol combo, named Format1Cmb or Format2Cmb.
    QComboBox* Protocol(int n) const {
        return Child<QComboBox>(QStringLiteral("Format%1Cmb").arg(n));
    }
    // The two account edits differ in more than the number, so the names are mapped by hand. Any n
    // other than 1 gives network 2's edit.
    TZelHexEdit* Account(int n) const {
        return Child<TZelHexEdit>(n == 1 ? "Network1AccountID1Edt" : "Network2AccountID2Edt");
    }

    // The user picks a protocol from the list.
    void Choose(int n, const char* name) {
        QComboBox* combo = Protocol(n);
        const int index = combo->findText(QString::fromLatin1(name));
        // A name the combo does not offer fails the test and prints that name.
        ASSERT_GE(index, 0) << name;
        QTest::mousePress(combo, Qt::LeftButton); // drops the list down
        // Escape closes the dropped list without choosing, so the choice below is made by index.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices. It
        // is emitted by hand so the form's handler for a user's pick runs.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Every item text in order, for comparing a whole list at once.
    QStringList Items(QComboBox* combo) const {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // Reads one field of the event codes table. Row 1 is the default because row 0 is the test
    // event, which has no restore code.
    QString EventCode(const char* field, int row = 1) const {
        return FieldValue(form->Tables().EventCodesTable(), row, QString::fromLatin1(field))
            .toString();
    }
    // Reads one field of the input table, from the first input by default.
    QString InputCode(const char* field, int row = 0) const {
        return FieldValue(form->Tables().InputTable(), row, QString::fromLatin1(field)).toString();
    }

    // Counts the Question messages recorded since the last clear.
    int Questions() const {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const auto& m) {
            return m.kind == TMessageKind::Question;
        }));
    }
    // The texts of the Error messages, in showing order.
    std::vector<QString> Errors() const {
        std::vector<QString> errors;
        for (const auto& m : messages)
            if (m.kind == TMessageKind::Error)
                errors.push_back(m.text);
        return errors;
    }
};

// Before any connection, no protocol is listed, network 2 and its controls are off, and the fixed
// lists carry their translated texts.
TEST_F(ReportingSettingsTest, StartsWithoutProtocolAndNetwork2Disabled) {
    CreateForm();
    EXPECT_EQ(Protocol(1)->count(), 0);
    EXPECT_EQ(Protocol(1)->currentIndex(), -1);
    EXPECT_FALSE(Child<QCheckBox>("network2OnChk")->isChecked());
    EXPECT_FALSE(Protocol(2)->isEnabled());
    EXPECT_FALSE(Account(2)->isEnabled());
    EXPECT_EQ(Child<QLabel>("network1modeLab")->text(), T("dec"));
    EXPECT_TRUE(Child<QComboBox>("TestReportCodeRepetitionCmb")->isHidden());
    EXPECT_EQ(Items(Child<QComboBox>("powerCm1")),
              (QStringList{"1.5 " + T("watts"), "5 " + T("watts")}));
    // The second power item's data is checked as well as its text.
    EXPECT_EQ(Child<QComboBox>("powerCm1")->itemData(1).toInt(), 3);
    EXPECT_EQ(Items(Child<QComboBox>("identification2Cmb")),
              (QStringList{T("accountid"), T("sn"), T("sn") + " + " + T("accountid")}));
    EXPECT_EQ(Items(Child<QComboBox>("EventReport1RepetitionsCmb")),
              (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_TRUE(messages.empty());
}

// The simulated device reports its catalogue, and both networks get the same list from it.
TEST_F(ReportingSettingsTest,
       ConnectedDeviceFillsBothNetworksFromItsCatalogueWithoutTheFirstProtocol) {
    StartSim();
    CreateForm();
    Connect();
    const QStringList offered = {"FASTLINK", "CIDNET", "PELO", "VEK-3 NET", "PELO_VEK"};
    EXPECT_EQ(Items(Protocol(1)), offered) << "\"-----\" (prt0) is never offered";
    EXPECT_EQ(Items(Protocol(2)), offered);
    // VEK-3 NET sits at item 3 but carries protocol 4, because prt0 is left out of the list, so
    // item data and index differ.
    EXPECT_EQ(Protocol(1)->itemData(3).toInt(), 4);
    EXPECT_EQ(form->Tables().InputTable().rowCount(), 5) << "an R52C has five inputs";
    EXPECT_TRUE(Child<QComboBox>("SecurityPanelCmb")->isHidden()) << "not on an R52C";
}

// Each step depends on the state the step before it left behind.
TEST_F(ReportingSettingsTest, ProtocolChangeLoadsDefaultsAndAsksOnlyWhenItShould) {
    StartSim();
    CreateForm();
    Connect();
    // The first choice on a network has no earlier protocol, so defaults load without a question.
    Choose(1, "FASTLINK");
    EXPECT_EQ(Questions(), 0) << "no previous protocol: nothing to ask";
    EXPECT_EQ(EventCode("eventCode1"), "12");
    EXPECT_EQ(EventCode("restoreCode1"), "13");
    EXPECT_EQ(EventCode("restoreCode1", 0), "-") << "the test event has no restore code";
    EXPECT_EQ(InputCode("eventCode1"), "101");
    EXPECT_TRUE(Child<QCheckBox>("network1OnChk")->isChecked()) << "a protocol switches it on";
    const TNetworkFormat& net1 = form->ReportingState().Network(1);
    EXPECT_EQ(net1.protocolName, "FASTLINK");
    EXPECT_EQ(net1.codeKind, 1);
    EXPECT_TRUE(net1.hexOffered);
    EXPECT_TRUE(net1.on);

    // PELO's defaults differ from FASTLINK's, so the form asks. The answer is yes, so the new
    // defaults are loaded.
    Choose(1, "PELO");
    EXPECT_EQ(Questions(), 1) << "other defaults: asked";
    EXPECT_EQ(messages.back().text, T("ProtocolDefaultsChange"));
    EXPECT_EQ(form->ReportingState().Network(1).codeKind, 3);
    EXPECT_EQ(form->ReportingState().Network(1).hexDigits, 4);
    EXPECT_FALSE(form->ReportingState().Network(1).codesCustomised);
    const QString peloCode = EventCode("eventCode1");
    EXPECT_NE(peloCode, "12");

    // PELO_VEK has the same defaults as PELO, so the form neither asks nor changes the codes.
    Choose(1, "PELO_VEK");
    EXPECT_EQ(Questions(), 1) << "equal defaults: nothing asked";
    EXPECT_EQ(EventCode("eventCode1"), peloCode);

    // Once codes are marked customised, a change asks even between protocols with equal defaults.
    form->ReportingState().SetCodesCustomised(1, true);
    SetFieldValue(form->Tables().EventCodesTable(), 1, QStringLiteral("eventCode1"),
                  QStringLiteral("ABCD"));
    // Answering yes reloads PELO's defaults, so ABCD is replaced by the earlier PELO code.
    Choose(1, "PELO");
    EXPECT_EQ(Questions(), 2) << "customised codes: asked even with equal defaults";
    EXPECT_EQ(EventCode("eventCode1"), peloCode);

    // Network 2 has no earlier choice of its own, so no question comes, and only its own column is
    // filled.
    Choose(2, "CIDNET");
    EXPECT_EQ(Questions(), 2) << "network 2 has no previous choice of its own";
    EXPECT_EQ(EventCode("eventCode2"), "E302 00 000");
    EXPECT_EQ(EventCode("eventCode1"), peloCode) << "network 1's column is untouched";

    // A programmatic index change emits no activated signal, yet the state still follows the combo
    // to -1.
    Protocol(2)->setCurrentIndex(-1); // a load with a protocol the device does not offer
    EXPECT_EQ(form->ReportingState().Network(2).protocol, -1);
    Child<QCheckBox>("network2OnChk")->setChecked(false);
    EXPECT_FALSE(form->ReportingState().Network(2).on);
}

// With the question declined, the choice must be undone and every setting made beforehand must
// survive.
TEST_F(ReportingSettingsTest, CancelPutsTheOldProtocolBackAndChangesNothing) {
    StartSim();
    CreateForm();
    Connect();
    Choose(1, "FASTLINK");
    form->ReportingState().SetCodesInHex(1, true);
    Account(1)->SetValue(1234);
    Child<QComboBox>("System1Cmb")->setCurrentIndex(2);
    SetFieldValue(form->Tables().EventCodesTable(), 1, QStringLiteral("eventCode1"),
                  QStringLiteral("77"));
    // The messenger now answers no, which takes the cancel path of the protocol change.
    answer = false;
    Choose(1, "CIDNET");
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(Protocol(1)->currentText(), "FASTLINK");
    EXPECT_EQ(form->ReportingState().Network(1).protocolName, "FASTLINK");
    EXPECT_TRUE(form->ReportingState().Network(1).codesInHex);
    EXPECT_EQ(EventCode("eventCode1"), "77");
    EXPECT_EQ(Account(1)->text(), "1234");
    // codesInHex being set does not switch the account edit to hex.
    EXPECT_FALSE(Account(1)->HexMode());
    // Index 2 of the system list shows "3".
    EXPECT_EQ(Child<QComboBox>("System1Cmb")->currentText(), "3");
}

// Each case picks a protocol, then types over the account. Take FASTLINK with 10000: the fifth
// digit would leave the range 1..9999, so the edit keeps 9999 and one error names 10000 and that
// range in decimal.
TEST_F(ReportingSettingsTest, AccountIdFollowsTheProtocolsRadixAndRange) {
    StartSim();
    CreateForm();
    Connect();
    struct Case {
        const char* protocol;
        const char* radix;
        const char* typed; // after select-all
        const char* shown;
        bool refused;
        const char* low;
        const char* high;
    };
    // Take PELO with 1289: 8 and 9 are not octal digits and are swallowed, leaving 12 with no
    // error.
    const Case cases[] = {
        {"FASTLINK", "dec", "10000", "9999", true, "1", "9999"},
        {"FASTLINK", "dec", "42", "42", false, "1", "9999"},
        {"CIDNET", "hex", "1abcd", "FFFF", true, "0", "FFFF"},
        {"CIDNET", "hex", "beef", "BEEF", false, "0", "FFFF"},
        {"PELO", "oct", "1289", "12", false, "1", "7777"}, // 8 and 9 cannot be typed
        {"PELO_VEK", "oct", "1000", "777", true, "1", "777"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol + std::string(" ") + c.typed);
        // The first clear drops messages from earlier cases. The second drops any question from
        // the protocol change, so only errors from the typing are counted.
        messages.clear();
        Choose(1, c.protocol);
        EXPECT_EQ(Child<QLabel>("network1modeLab")->text(), T(c.radix));
        messages.clear();
        Account(1)->setFocus();
        Account(1)->selectAll();
        QTest::keyClicks(Account(1), QString::fromLatin1(c.typed));
        EXPECT_EQ(Account(1)->text(), c.shown);
        const auto errors = Errors();
        ASSERT_EQ(errors.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            // The expected error is ValueNotValid with the typed text in upper case and the field
            // name, then a newline, then AllowedRange with both bounds and the radix name.
            const QString expected =
                TGLanguage::Instance().Translate(
                    QStringLiteral("ValueNotValid"),
                    {QString::fromLatin1(c.typed).toUpper(), T("Network1AccountID1")}) +
                "\n" +
                TGLanguage::Instance().Translate(
                    QStringLiteral("AllowedRange"),
                    {QString::fromLatin1(c.low), QString::fromLatin1(c.high), T(c.radix)});
            EXPECT_EQ(errors[0], expected);
        }
    }
}

// Subgroup, system, repetition and RF-key controls are set up from the chosen protocol's catalogue
// entry.
TEST_F(ReportingSettingsTest, ProtocolDetailsFollowTheCatalogue) {
    StartSim();
    CreateForm();
    Connect();
    Choose(1, "PELO");
    auto* subgroup = Child<QComboBox>("Subgroup1Cmb");
    EXPECT_TRUE(subgroup->isVisible());
    EXPECT_EQ(Items(subgroup), (QStringList{"0x0", "0x1", "0x2", "0x3"}));
    EXPECT_EQ(subgroup->currentIndex(), -1) << "octal protocols leave the subgroup unselected";
    EXPECT_EQ(Items(Child<QComboBox>("System1Cmb")), (QStringList{"0x0", "0x1"}));
    EXPECT_EQ(Child<QComboBox>("EventReport1RepetitionsCmb")->currentText(), "4");
    EXPECT_EQ(Child<QComboBox>("TestReportRepetitionsCmb")->currentText(), "2");
    EXPECT_EQ(Child<QComboBox>("TestReportCodeRepetitionCmb")->currentText(), "3");
    EXPECT_FALSE(Child<QLineEdit>("vek3rfKeyEdt")->isEnabled());
    // Picks index 1 before the switch, to show that the index carries over to the next protocol's
    // list.
    Child<QComboBox>("System1Cmb")->setCurrentIndex(1);

    Choose(1, "VEK-3 NET");
    EXPECT_FALSE(subgroup->isVisible());
    EXPECT_TRUE(Child<QLineEdit>("vek3rfKeyEdt")->isEnabled());
    EXPECT_TRUE(Child<QLabel>("vek3rfKeyLab")->isEnabled());
    // Index 1 of VEK-3 NET's system list shows 0x4.
    EXPECT_EQ(Child<QComboBox>("System1Cmb")->currentText(), "0x4")
        << "the system index is kept while the new list has it";
    EXPECT_TRUE(Account(1)->HexMode());

    // After the switch to CIDNET, the kept index's item text 0x2 gives data 2.
    Choose(1, "CIDNET");
    EXPECT_EQ(Child<QComboBox>("System1Cmb")->currentData().toInt(), 2) << "0x2 read as hex";
    Choose(1, "FASTLINK");
    EXPECT_EQ(Child<QComboBox>("Subgroup1Cmb")->currentIndex(), 0)
        << "other protocols select the first subgroup";
}

// The R52 model shows the panel list, which starts with all five panels.
TEST_F(ReportingSettingsTest, PanelsAreFilteredByTheProtocolsOfSwitchedOnNetworks) {
    StartSim({QStringLiteral("--model"), QStringLiteral("R52")});
    CreateForm();
    Connect();
    auto* panels = Child<QComboBox>("SecurityPanelCmb");
    EXPECT_FALSE(panels->isHidden());
    EXPECT_EQ(panels->count(), 5);
    // The panel is chosen by its data value, so the selection does not depend on its position in
    // the list.
    panels->setCurrentIndex(panels->findData(16));
    Choose(1, "FASTLINK"); // pnL 1,2,3,10 (hexadecimal)
    EXPECT_EQ(Items(panels), (QStringList{"Generic panel", "Panel with keypad bus",
                                          "Panel with serial output", "Wireless hub"}));
    EXPECT_EQ(panels->currentData().toInt(), 16) << "the selection survives the filter";
    // PELO's panels do not include the selected one, so the combo is left without a selection.
    Choose(1, "PELO"); // pnL 1,3
    EXPECT_EQ(Items(panels), (QStringList{"Generic panel", "Panel with serial output"}));
    EXPECT_EQ(panels->currentIndex(), -1);
    // Network 1 was switched on by the protocol choice, so this click switches it off.
    Child<QCheckBox>("network1OnChk")->click();
    EXPECT_EQ(panels->count(), 5) << "a switched-off network does not filter";
}

TEST_F(ReportingSettingsTest, BothFrequenciesRuleInUserMode) {
    CreateForm();
    auto* right = new QCheckBox(form.get()); // stands in for the settings page's box
    right->setObjectName(QStringLiteral("BothFrequenciesAllowedChk"));
    // In user mode without the right, network 2's panel is hidden.
    form->SetAdminMode(false);
    EXPECT_FALSE(Child<QWidget>("NoLangNetwork2Pnl")->isVisibleTo(form.get()));
    right->setChecked(true);
    // The signal is emitted by hand, as a click on the right's box would.
    emit form->Events().BothFrequenciesRightClicked(true);
    EXPECT_TRUE(Child<QWidget>("NoLangNetwork2Pnl")->isVisibleTo(form.get()));
    auto* on2 = Child<QCheckBox>("network2OnChk");
    EXPECT_TRUE(on2->isEnabled());
    // Network 2 is switched on so the later withdrawal of the right can be seen to uncheck it.
    on2->click();
    right->setChecked(false);
    emit form->Events().BothFrequenciesRightClicked(false);
    EXPECT_FALSE(on2->isEnabled());
    EXPECT_FALSE(on2->isChecked()) << "unchecked when it becomes disabled";
    EXPECT_FALSE(Child<QWidget>("NoLangNetwork2Pnl")->isVisibleTo(form.get()));
    // Admin mode shows the panel whatever the right says.
    form->SetAdminMode(true);
    EXPECT_TRUE(Child<QWidget>("NoLangNetwork2Pnl")->isVisibleTo(form.get()));
}

TEST_F(ReportingSettingsTest, UserRightsGateTheNetworkControls) {
    CreateForm();
    Child<QCheckBox>("network1OnChk")->click(); // a switched-off network has all off
    // Only the protocol right is granted. In user mode the protocol combo is enabled, but the
    // account, the RF code and reporting stay off until admin mode.
    auto* protocolRight = new QCheckBox(form.get());
    protocolRight->setObjectName(QStringLiteral("ProtocolChk"));
    protocolRight->setChecked(true);
    form->SetAdminMode(false);
    EXPECT_TRUE(Protocol(1)->isEnabled());
    EXPECT_FALSE(Account(1)->isEnabled());
    EXPECT_FALSE(Child<QComboBox>("RFCodeF1Cmb")->isEnabled());
    EXPECT_FALSE(form->ReportingState().ReportingEnabled());
    form->SetAdminMode(true);
    EXPECT_TRUE(Account(1)->isEnabled());
    EXPECT_TRUE(form->ReportingState().ReportingEnabled());
}

TEST_F(ReportingSettingsTest, LanguageSwitchRenewsTheTextsCodeSets) {
    StartSim();
    CreateForm();
    Connect();
    Choose(1, "CIDNET");
    Child<QComboBox>("powerCm1")->setCurrentIndex(1);
    TGLanguage& lang = TGLanguage::Instance();
    // The language in use before the switch, put back at the end so later tests keep it.
    const QString before = lang.CurrentLanguage();
    ASSERT_TRUE(lang.SwitchLanguage(QStringLiteral("Deutsch")));
    // The form is told to retranslate after the switch.
    form->Retranslate();
    Shot("MainPageGerman");
    EXPECT_EQ(Child<QLabel>("network1modeLab")->text(), T("hex"));
    EXPECT_EQ(Child<QLabel>("network2modeLab")->text(), "") << "no protocol: no radix";
    // The chosen power index survives, and its text is rebuilt in the new language.
    EXPECT_EQ(Child<QComboBox>("powerCm1")->currentText(), "5 " + T("watts"));
    EXPECT_EQ(Child<QComboBox>("identification1Cmb")->itemText(1), T("sn"));
    EXPECT_EQ(Child<QLabel>("Format1Lab")->text(), "Protokoll");
    ASSERT_TRUE(lang.SwitchLanguage(before));
}

// A catalogue without account ID range: 0 to 0.
TEST_F(ReportingSettingsTest, ProtocolWithoutRangeTurnsAnAccountIdIntoZeroWithAMessage) {
    // Copies the shipped catalogue, adds protocol 7 to the R52C section, and appends a prt7
    // section that has a name, ev and sys but no account ID range.
    QTemporaryDir data;
    QFile shipped(QStringLiteral(R52_TEST_DATA_DIR "/../../data/sim/catalogue.ini"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray text = shipped.readAll();
    const QByteArray section = "[R52C_V150512]\nprt=0,1,2,3,4,5\n";
    // The exact section text must be present, so the replace below cannot silently do nothing.
    ASSERT_TRUE(text.contains(section));
    text.replace(section, "[R52C_V150512]\nprt=0,1,2,3,4,5,7\n");
    text += "\n[prt7]\nn=NORANGE\nev=1\nsys=1\n";
    QFile catalogue(data.filePath(QStringLiteral("catalogue.ini")));
    ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    catalogue.write(text);
    catalogue.close();
    // The simulator reads the altered catalogue from the temporary folder.
    StartSim({QStringLiteral("--data-dir"), data.path()});
    CreateForm();
    Connect();
    EXPECT_EQ(Protocol(1)->itemText(Protocol(1)->count() - 1), "NORANGE");
    // A valid 25 is set under FASTLINK first, so NORANGE's 0..0 range has a value to refuse.
    Choose(1, "FASTLINK");
    Account(1)->SetValue(25);
    messages.clear();
    Choose(1, "NORANGE");
    EXPECT_EQ(Account(1)->Value(), 0);
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Only the start of the message is compared; the range line after it is not checked.
    EXPECT_TRUE(errors[0].startsWith(TGLanguage::Instance().Translate(
        QStringLiteral("ValueNotValid"), {QStringLiteral("25"), T("Network1AccountID1")})));
}

// ---------------------------------------------------------------- frequency list

QStringList VisibleCodes(QComboBox* combo) {
    QStringList codes;
    for (int i = 0; i < combo->count(); ++i)
        codes << combo->itemText(i);
    return codes;
}

TEST_F(ReportingSettingsTest, FrequencyFilterFollowsConnectionAndSettingsPage) {
    StartSim(); // R52C V150512: 433100000 to 434700000
    CreateForm();
    auto* rf = Child<TRfCodeComboBox>("RFCodeF1Cmb");
    // The full channel list, which the combo shows while no device limits it.
    const int all = static_cast<int>(InitialFrequencyList().size());
    EXPECT_EQ(rf->count(), all) << "disconnected: every channel";
    // A stored frequency is shown in MHz with its code while no filter applies.
    rf->SetKeyValue(868300000);
    EXPECT_EQ(rf->currentText(), "868.300 E1");
    Connect();
    // Only the four channels inside the connected device's range remain.
    EXPECT_EQ(VisibleCodes(rf),
              (QStringList{"433.100 CH2", "433.400 CH3", "433.925 CH4", "434.200 CH5"}));
    EXPECT_EQ(rf->currentIndex(), -1) << "a stored frequency outside the range shows blank";
    EXPECT_EQ(rf->Key(), 868300000) << "and is kept";
    auto* tree = Child<QTreeWidget>("MainTreeView");
    // Switches pages by selecting tree items by key.
    auto select = [tree](const char* key) { test::SelectTreeKey(tree, QString::fromLatin1(key)); };
    // The settings page lifts the filter so the whole list can be edited.
    select("SettingsTvi");
    EXPECT_FALSE(form->Tables().FrequencyFilter().Filtered()) << "the settings page shows all";
    // The grid's model and its vertical header both hold every channel.
    EXPECT_EQ(Child<QTableView>("FrequencyListGrd")->model()->rowCount(), all);
    EXPECT_EQ(Child<QTableView>("FrequencyListGrd")->verticalHeader()->count(), all);
    Shot("SettingsPage");
    // Going back to the main page filters again.
    select("MainTvi");
    EXPECT_TRUE(form->Tables().FrequencyFilter().Filtered());
    EXPECT_EQ(rf->count(), 4);
    // Disconnecting removes the limit, and the kept key finds its item again.
    form->Disconnect();
    EXPECT_EQ(rf->count(), all);
    EXPECT_EQ(rf->currentText(), "868.300 E1") << "its code once visible again";
}

// A model the catalogue does not know gets neither channels nor protocols.
TEST_F(ReportingSettingsTest, UnknownDeviceLetsNoChannelThrough) {
    StartSim({QStringLiteral("--model"), QStringLiteral("X99")});
    CreateForm();
    Connect();
    EXPECT_EQ(Child<QComboBox>("RFCodeF1Cmb")->count(), 0);
    EXPECT_EQ(Protocol(1)->count(), 0);
}

// The popup width is the widest code's text advance in the label's font, plus the scroll bar
// extent, plus 8, and never less than the combo's width.
TEST_F(ReportingSettingsTest, RfDropDownIsAsWideAsTheWidestCode) {
    CreateForm();
    auto* rf = Child<TRfCodeComboBox>("RFCodeF1Cmb");
    QStandardItemModel& table = form->Tables().FrequencyTable();
    // A row with a very wide code is added, so the popup width is driven by its text.
    const int row = AppendEmptyRow(table);
    const QString wide = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    SetFieldValue(table, row, QStringLiteral("RFcode"), wide);
    SetFieldValue(table, row, QStringLiteral("Frequency"), QStringLiteral("433050000"));
    const QFontMetrics metrics(Child<QLabel>("RFCodeF1Lab")->font());
    const int expected = metrics.horizontalAdvance(wide) +
                         rf->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rf) + 8;
    EXPECT_EQ(rf->PopupWidth(), std::max(expected, rf->width()));
    // After the wide row is removed, the width still does not fall below the combo's.
    table.removeRow(row);
    EXPECT_GE(rf->PopupWidth(), rf->width()) << "never narrower than the combo";
}

// Replaces the frequency dialog's modal run with a scripted one driven by the fields below.
class FrequencyDialogTest : public ReportingSettingsTest {
protected:
    // Each dialog gets these texts and presses OK, then Cancel if OK did not close it.
    QString code = QStringLiteral("NEW");
    // Typed key by key into the frequency field, so the input mask applies.
    QString frequency;
    bool cancel = false;
    // The number of dialogs that OK did not close, that is, entries the dialog refused.
    int stayedOpen = 0;

    void Answer() {
        form->FrequencyList().SetDialogRunner([this](TFrequencyFrm& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("CodeEdt"))->setText(code);
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("FrequencyEdt"));
            edit->clear();
            QTest::keyClicks(edit, frequency); // typed: the mask applies
            // Sets a result that is neither Accepted nor Rejected, so only OK's accept can make it
            // Accepted.
            dialog.setResult(-1);
            if (!cancel)
                dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
            if (dialog.result() == QDialog::Accepted)
                return true;
            // Counted only when OK was pressed and the dialog stayed open.
            if (!cancel)
                ++stayedOpen;
            // Cancel closes a dialog that is still open, and the runner reports that nothing was
            // added.
            dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
            return false;
        });
    }
    // Reads back what the store file in the settings folder holds. The load result and the bad
    // line number are ignored.
    QList<TFrequencyEntry> Stored() const {
        TFrequencyListStore store(TFrequencyListStore::FileIn(settingsDir.path()));
        QList<TFrequencyEntry> entries;
        int badLine = 0;
        (void)store.Load(entries, badLine);
        return entries;
    }
};

TEST_F(FrequencyDialogTest, OnlyFrequenciesOnTheRasterCloseTheDialog) {
    CreateForm();
    Answer();
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Three cases are accepted, and two of them store the same 100000000 because the tenth digit
    // is dropped, so equal entries are both kept.
    const Case cases[] = {
        {"100000000", true}, {"999987500", true}, {"99987500", false}, {"433000001", false},
        {"", false},         {"1000000000", true}}; // the tenth digit cannot be typed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The row count before this case's Add.
        const int rows = form->Tables().FrequencyTable().rowCount();
        messages.clear();
        stayedOpen = 0;
        frequency = QString::fromLatin1(c.typed);
        form->FrequencyList().Add();
        EXPECT_EQ(form->Tables().FrequencyTable().rowCount(), rows + (c.accepted ? 1 : 0));
        // A refused entry keeps the dialog open after OK and shows one error before Cancel closes
        // it.
        EXPECT_EQ(stayedOpen, c.accepted ? 0 : 1);
        EXPECT_EQ(Errors(), c.accepted ? std::vector<QString>{}
                                       : std::vector<QString>{T("WrongFrequencyValue")});
    }
    EXPECT_EQ(Stored().size(), InitialFrequencyList().size() + 3);
}

TEST_F(FrequencyDialogTest, TheListSurvivesARestartAndEditsAreSaved) {
    CreateForm();
    Answer();
    const int initial = static_cast<int>(InitialFrequencyList().size());
    frequency = QStringLiteral("433062500");
    form->FrequencyList().Add();
    // The same Add, closed with Cancel, must leave no row behind.
    cancel = true;
    form->FrequencyList().Add();
    EXPECT_EQ(form->Tables().FrequencyTable().rowCount(), initial + 1) << "Cancel drops the row";
    cancel = false;
    code = QStringLiteral("EDITED");
    frequency = QStringLiteral("433075000");
    {
        // The user double-clicks the first row on the settings page.
        QTableView* grid = Child<QTableView>("FrequencyListGrd");
        auto* tree = Child<QTreeWidget>("MainTreeView");
        // Selects the third top-level tree item, whose page holds the grid.
        tree->setCurrentItem(tree->topLevelItem(2));
        // Waits until the grid is shown and tall enough for rows, so the clicks land on a cell.
        ASSERT_TRUE(QTest::qWaitFor(
            [grid] { return grid->isVisible() && grid->viewport()->height() > 40; }, 5000));
        QApplication::processEvents();
        // The centre of row 0's cell in column 1, clicked once and then double-clicked to open the
        // edit dialog.
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    ASSERT_EQ(FieldValue(form->Tables().FrequencyTable(), 0, QStringLiteral("RFcode")), "EDITED");
    // Selects the second row and removes it with the page's button.
    form->FrequencyList().Grid()->setCurrentIndex(
        form->FrequencyList().Grid()->model()->index(1, 1));
    Child<QPushButton>("RemoveBtn")->click();
    // Destroying the form and building a new one shows what was saved to the store.
    form.reset();

    CreateForm();
    const QList<TFrequencyEntry> entries = FrequencyTableEntries(form->Tables().FrequencyTable());
    // One row was added and one removed, so the count is back to the initial size.
    ASSERT_EQ(entries.size(), initial);
    EXPECT_EQ(entries.first(), (TFrequencyEntry{"EDITED", "433075000"}));
    EXPECT_EQ(entries.last(), (TFrequencyEntry{"NEW", "433062500"}));
    // The second initial channel was removed, so the entry at index 1 is the third initial
    // channel.
    EXPECT_EQ(entries[1], InitialFrequencyList()[2]) << "the second channel was removed";
    EXPECT_TRUE(messages.empty());
}

TEST_F(FrequencyDialogTest, RemoveOnAnEmptyListSavesTheEmptyList) {
    CreateForm();
    // One click more than there are rows, so the last Remove runs on an empty list.
    for (int i = 0; i < static_cast<int>(InitialFrequencyList().size()) + 1; ++i)
        Child<QPushButton>("RemoveBtn")->click();
    EXPECT_EQ(form->Tables().FrequencyTable().rowCount(), 0);
    // The store file exists and holds no entries.
    EXPECT_TRUE(QFile::exists(TFrequencyListStore::FileIn(settingsDir.path())));
    EXPECT_TRUE(Stored().isEmpty());
    Answer();
    frequency = QStringLiteral("433050000");
    form->FrequencyList().Add();
    // The grid's header follows the new single row.
    EXPECT_EQ(form->FrequencyList().Grid()->verticalHeader()->count(), 1);
}

TEST_F(FrequencyDialogTest, DamagedStoreIsReportedAndNeverOverwritten) {
    const QString path = TFrequencyListStore::FileIn(settingsDir.path());
    const QByteArray damaged = "A\t433050000\nbroken line\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    CreateForm();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], TGLanguage::Instance().Translate(QStringLiteral("FrequencyListDamaged"),
                                                            {path, QStringLiteral("2")}));
    // Only the good first line is loaded.
    EXPECT_EQ(form->Tables().FrequencyTable().rowCount(), 1);
    messages.clear();
    // The removal tries to save, which is refused while the file is damaged.
    Child<QPushButton>("RemoveBtn")->click();
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0],
              TGLanguage::Instance().Translate(QStringLiteral("FrequencyListNotSaved"), {path}));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The damaged bytes are still on disk unchanged.
    EXPECT_EQ(f.readAll(), damaged);
}

} // namespace
} // namespace r52
