// The Reporting page and its code editors on the real main window under the
// offscreen platform. The per-network format is set through the window's
// reporting state, as the reporting networks page sets it.
#include "i18n/g_language.h"
#include "main_form_fixture.h"
#include "settings/config_data_module.h"
#include "settings/event_code.h"
#include "settings/memory_tables.h"
#include "sim_process.h"
#include "ui/main/main_form.h"
#include "ui/reporting/code_grid_model.h"
#include "ui/reporting/input_edit_form.h"
#include "ui/reporting/reporting_page.h"
#include "ui/reporting/reporting_state.h"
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
#include <QScrollBar>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace r52 {
namespace {

// Translates a key through the shared language object. Expected texts are built with it, so the
// tests pass in whichever language is current.
QString T(const char* key) {
    return TGLanguage::Instance().Translate(QString::fromLatin1(key));
}

// One call to the window's messenger, kept in the order of the calls.
struct ShownMessage {
    TMessageKind kind;
    QString text;
};

// Rows of the event table (EventList order).
constexpr int TestRow = 0;       // "test": no restore code
constexpr int LowBatteryRow = 1; // has a restore code

// Builds the real main window for each test on fresh temporary program and settings directories.
// Messages are recorded instead of shown, and the window opens on the Reporting page.
class ReportingPageTest : public ::testing::Test {
protected:
    // Receives the language file and the default settings before the window is built.
    QTemporaryDir programDir;
    // Holds the stored settings, including the main port when a device is simulated.
    QTemporaryDir settingsDir;
    std::vector<ShownMessage> messages;
    // Reset in TearDown, so the window is destroyed before the members declared after it, such as
    // the simulator, and before the directories it reads.
    std::unique_ptr<TMainFormFrm> form;

    // The order matters: the files are copied and the simulator's port is stored before the window
    // is built, because the window reads them while it is being constructed. A failed ASSERT here
    // ends SetUp, and gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid());
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
        ASSERT_TRUE(test::CopyDefaultSettings(programDir.path()));
        // WithDevice is virtual and is called here rather than in a constructor, so a derived
        // fixture's override is the one that answers.
        if (const auto device = WithDevice())
            StartSim(*device);
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        // Each message is recorded and the messenger returns true for it.
        options.messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                   const QString& text) {
            messages.push_back({kind, text});
            return true;
        };
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
        ShowReportingPage();
    }

    // The simulator's options when the test talks to a device; none: no device.
    [[nodiscard]] virtual std::optional<QStringList> WithDevice() const { return std::nullopt; }
    // Started only when WithDevice gives options; the plain fixture never runs it.
    test::SimProcess sim;

    // Writes the simulator's port into the stored settings, so the window built afterwards uses
    // that port.
    void StartSim(const QStringList& options) {
        ASSERT_TRUE(sim.Start(options)) << sim.Error().toStdString();
        test::StoreMainPort(settingsDir.path(), sim.PortPath());
    }

    // Destroys the window first, so it is gone before the simulator stops and the directories are
    // removed.
    void TearDown() override { form.reset(); }

    void ShowReportingPage() {
        test::SelectTreeKey(Child<QTreeWidget>("MainTreeView"), QStringLiteral("ReportingTvi"));
    }

    // A missing widget records a failure that names it and gives back null.
    template <typename W> W* Child(const char* name) const {
        W* child = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    TReportingState& State() { return form->ReportingState(); }
    QStandardItemModel& Events() { return form->Tables().EventCodesTable(); }
    QStandardItemModel& Inputs() { return form->Tables().InputTable(); }

    // Reads network n's current format, overrides these fields, and writes the whole format back
    // through SetNetwork, so the page is told of the change. The protocol number is always 7. The
    // kinds used in the tests below are 1 for a one-byte code, 2 for Contact ID and 3 for a fixed
    // number of hex digits, with digits giving that number.
    void SetNetwork(int n, int kind, int digits = 0, bool on = true, bool hexOffered = false,
                    const QString& protocol = QStringLiteral("TESTNET")) {
        TNetworkFormat format = State().Network(n);
        format.on = on;
        format.protocol = 7;
        format.protocolName = protocol;
        format.codeKind = kind;
        format.hexDigits = digits;
        format.hexOffered = hexOffered;
        State().SetNetwork(n, format);
    }

    // The both-frequencies user right; a stand-in box when the settings page
    // that holds it is not part of the window.
    void SetBothFrequencies(bool checked) {
        // The right is looked up by the box's object name. A box made here is parented to the
        // window, so it is found by that name and deleted along with the window. It is hidden, so
        // the layout does not change.
        auto* box = form->findChild<QCheckBox*>(QStringLiteral("BothFrequenciesAllowedChk"));
        if (!box) {
            box = new QCheckBox(form.get());
            box->setObjectName(QStringLiteral("BothFrequenciesAllowedChk"));
            box->hide();
        }
        box->setChecked(checked);
    }

    // Reads the value stored in the table under a field name, which can differ from what the grid
    // shows.
    QString Cell(QStandardItemModel& table, int row, const char* field) {
        return FieldValue(table, row, QString::fromLatin1(field)).toString();
    }
    // ASSERT inside a helper ends only the helper, not the calling test.
    void SetCell(QStandardItemModel& table, int row, const char* field, const QVariant& value) {
        ASSERT_TRUE(SetFieldValue(table, row, QString::fromLatin1(field), value));
    }
    // What the grid shows in a cell.
    QString Shown(const char* grid, int row, int column) {
        // Reads through the grid's own model, so the result is the text shown in the cell, such as
        // a code in hex, and not the stored value.
        auto* view = Child<QTableView>(grid);
        return view->model()->data(view->model()->index(row, column)).toString();
    }

    struct EditorRun {
        bool opened = false;
        bool stayedOpen = false; // OK did not close it
    };
    // Double-clicks `row` of `grid`, lets `act` work on the dialog, and
    // closes it with Cancel if `act` left it open.
    EditorRun Edit(const char* grid, int row, const std::function<void(TInputEditFrm&)>& act) {
        EditorRun run;
        QTimer answer; // dies with this call, so it never fires into a later one
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TInputEditFrm*>(QApplication::activeModalWidget());
            // No modal editor means the double-click opened nothing, so opened stays false.
            if (!dialog)
                return;
            run.opened = true;
            act(*dialog);
            // A dialog still shown after act means OK refused the input. Rejecting it ends the
            // inner loop, so the double-click returns.
            if (dialog->isVisible()) {
                run.stayedOpen = true;
                dialog->reject();
            }
        });
        auto* view = Child<QTableView>(grid);
        QApplication::processEvents(); // pending layouts first: the row is where it shows
        // Column 0 of the row is used, which holds the row's name.
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        // Started before the clicks, so it is already waiting when the dialog's loop begins.
        answer.start(0);
        // A user's double-click: press and release, then the second press.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        // Fails the test when no editor opened for the row, naming the grid and the row.
        EXPECT_TRUE(run.opened) << grid << " row " << row;
        return run;
    }

    // Gives back null when the dialog has no edit with that name.
    static QLineEdit* Code(TInputEditFrm& dialog, const char* name) {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // Empties the edit and types each character as key events, so the edit's input rules see the
    // text as a user types it. Characters they refuse never appear, which is how the tests check
    // input limits.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    static void Ok(TInputEditFrm& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
    }
    static void Cancel(TInputEditFrm& dialog) {
        dialog.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    }
    // Builds the exact translated message for text with the translated field name, and reports
    // whether any recorded message equals it.
    bool ShownNotValid(const QString& text, const char* nameKey) const {
        const QString expected =
            TGLanguage::Instance().Translate(QStringLiteral("ValueNotValid"), {text, T(nameKey)});
        for (const auto& m : messages)
            if (m.text == expected)
                return true;
        return false;
    }
};

// The event table has 8 rows, and the input grid shows as many rows as the input table has. Input
// names count from 1, so row 2 is IN3, and a new input's type is None. The hidden isOn column
// keeps its on/off state out of sight. Column widths from 1 up to the second restore code must
// match, so both grids line up.
TEST_F(ReportingPageTest, ListsEveryEventAndInputRowWithTranslatedNames) {
    ResetInputRows(Inputs(), 5);
    auto* events = Child<QTableView>("EventCodeGrd");
    auto* inputs = Child<QTableView>("InputGrd");
    ASSERT_EQ(events->model()->rowCount(), 8);
    EXPECT_EQ(Shown("EventCodeGrd", LowBatteryRow, event_col::event), T("lowBatteryCode"));
    EXPECT_EQ(Shown("EventCodeGrd", LowBatteryRow, event_col::typeEvents), T("No"));
    EXPECT_EQ(inputs->model()->rowCount(), 5);
    EXPECT_EQ(Shown("InputGrd", 2, input_col::input), "IN3");
    EXPECT_EQ(Shown("InputGrd", 2, input_col::type), "None");
    EXPECT_TRUE(events->isColumnHidden(event_col::isOn));
    // Both grids line up column by column.
    for (int c = 1; c <= input_col::restoreCode2; ++c)
        EXPECT_EQ(events->columnWidth(c), inputs->columnWidth(c)) << c;
    EXPECT_EQ(events->model()->headerData(event_col::eventCode1, Qt::Horizontal).toString(),
              T("eventCode"));
    // The tables keep their field names: bindings find columns by them.
    EXPECT_EQ(FieldColumn(Events(), QStringLiteral("eventCode1")), event_col::eventCode1);
}

// The counts include zero and a return to an earlier count. Each time, the grid's height must
// equal its rows plus the header and two frame widths, so every row shows and no scrolling is
// needed.
TEST_F(ReportingPageTest, InputRowsFollowTheRowsOfTheInputTable) {
    auto* grid = Child<QTableView>("InputGrd");
    for (int count : {3, 5, 0, 5}) {
        SCOPED_TRACE(count);
        ResetInputRows(Inputs(), count);
        EXPECT_EQ(grid->model()->rowCount(), count);
        // All rows show without scrolling the grid.
        const int rows = count * grid->verticalHeader()->defaultSectionSize();
        // For example, 5 rows of section height h give 5h plus the header's height plus twice the
        // frame width.
        EXPECT_EQ(grid->height(),
                  rows + grid->horizontalHeader()->sizeHint().height() + 2 * grid->frameWidth());
    }
}

// Network 1 uses Contact ID. A lower-case letter typed in the code comes out upper-case, and the
// restore code typed without spaces is stored in its grouped form. The stored text must then pass
// through the settings' byte form and back unchanged.
TEST_F(ReportingPageTest, ContactIdCodeTypedInTheEditorIsStoredAndLoadsBackUnchanged) {
    SetCell(Events(), LowBatteryRow, "isOn", "Yes");
    SetCell(Events(), LowBatteryRow, "restoreCode1", "R000 00 000"); // as a load leaves it
    SetNetwork(1, 2);
    const EditorRun run = Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        Type(Code(dialog, "nt1EventCodeEdt"), "e130 01 015");
        Type(Code(dialog, "nt1RestoreCodeEdt"), "R60220000"); // the spaces come by themselves
        Ok(dialog);
    });
    ASSERT_TRUE(run.opened);
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "eventCode1"), "E130 01 015");
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "restoreCode1"), "R602 20 000");
    // Stored text through the settings bytes and back.
    const EventCodeBytes bytes = EventCodeFromText("E130 01 015", CodeKind::ContactId);
    // The byte form that the stored text must produce; the next line turns it back into the same
    // text.
    EXPECT_EQ(bytes, (EventCodeBytes{0x01, 0x13, 0x00, 0x10, 0x15, 0x00}));
    EXPECT_EQ(EventCodeToText(bytes, CodeKind::ContactId), "E130 01 015");
}

// Both codes are incomplete: network 1 has Contact ID and network 2 has eight hex digits. The
// dialog stays open with one message only, naming network 2's value in upper case. Neither stored
// code changes, and network 2 is not marked as customised.
TEST_F(ReportingPageTest, IncompleteCodeIsRefusedNamingTheLastFailingEditAndNothingIsStored) {
    SetCell(Events(), LowBatteryRow, "isOn", "Yes");
    SetNetwork(1, 2);
    SetNetwork(2, 3, 8);
    SetBothFrequencies(true);
    SetCell(Events(), LowBatteryRow, "eventCode1", "E111 00 000");
    SetCell(Events(), LowBatteryRow, "eventCode2", "00000000");
    const EditorRun run = Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        Type(Code(dialog, "nt1EventCodeEdt"), "E13");
        Type(Code(dialog, "nt2EventCodeEdt"), "12ab");
        Ok(dialog);
    });
    EXPECT_TRUE(run.stayedOpen);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(ShownNotValid("12AB", "eventCode")) << messages[0].text.toStdString();
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "eventCode1"), "E111 00 000");
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "eventCode2"), "00000000");
    EXPECT_FALSE(State().Network(2).codesCustomised);
}

// With kind 3 and eight digits, the edit takes exactly eight characters and turns letters into
// upper case. The text must also survive a round trip through bytes when ToText is given the digit
// count.
TEST_F(ReportingPageTest, HexDigitCodeOfTheProtocolLengthIsStoredInUppercase) {
    SetCell(Events(), LowBatteryRow, "isOn", "Yes");
    SetNetwork(1, 3, 8);
    const EditorRun run = Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        auto* edit = Code(dialog, "nt1EventCodeEdt");
        Type(edit, "12ab00ff9"); // a ninth digit cannot be typed
        EXPECT_EQ(edit->text(), "12AB00FF");
        Ok(dialog);
    });
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "eventCode1"), "12AB00FF");
    const EventCodeBytes bytes = EventCodeFromText("12AB00FF", CodeKind::HexDigits);
    EXPECT_EQ(EventCodeToText(bytes, CodeKind::HexDigits, 8), "12AB00FF");
}

// The test event has no restore code, so both restore edits stay disabled while network 2's event
// edit is enabled. The event was on, so the first click turns it off: OK then writes only isOn,
// leaving the typed 130 unstored. The second edit turns it back on, so 130 is stored and the grid
// shows the translated Yes.
TEST_F(ReportingPageTest, EventWithoutRestoreCodeKeepsItsDashAndItsRestoreEditsStayDisabled) {
    SetNetwork(1, 1);
    SetNetwork(2, 1);
    SetBothFrequencies(true);
    ASSERT_EQ(Cell(Events(), TestRow, "restoreCode1"), "-");
    SetCell(Events(), TestRow, "isOn", "Yes");
    const EditorRun run = Edit("EventCodeGrd", TestRow, [&](TInputEditFrm& dialog) {
        EXPECT_FALSE(Code(dialog, "nt1RestoreCodeEdt")->isEnabled());
        EXPECT_FALSE(Code(dialog, "nt2RestoreCodeEdt")->isEnabled());
        EXPECT_TRUE(Code(dialog, "nt2EventCodeEdt")->isEnabled());
        dialog.findChild<QCheckBox*>(QStringLiteral("typeEventsChb"))->click();
        Type(Code(dialog, "nt1EventCodeEdt"), "130");
        Ok(dialog);
    });
    EXPECT_FALSE(run.stayedOpen);
    // Switched off: nothing but the on/off state was written.
    EXPECT_EQ(Cell(Events(), TestRow, "eventCode1"), "");
    EXPECT_EQ(Cell(Events(), TestRow, "restoreCode1"), "-");
    EXPECT_EQ(Cell(Events(), TestRow, "restoreCode2"), "-");
    EXPECT_EQ(Cell(Events(), TestRow, "isOn"), "No");

    Edit("EventCodeGrd", TestRow, [&](TInputEditFrm& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("typeEventsChb"))->click();
        Type(Code(dialog, "nt1EventCodeEdt"), "130");
        Ok(dialog);
    });
    EXPECT_EQ(Cell(Events(), TestRow, "eventCode1"), "130");
    EXPECT_EQ(Cell(Events(), TestRow, "restoreCode1"), "-");
    EXPECT_EQ(Cell(Events(), TestRow, "isOn"), "Yes");
    EXPECT_EQ(Shown("EventCodeGrd", TestRow, event_col::typeEvents), T("Yes"));
}

// A one-byte protocol that offers hex shows the switch on network 1's panel. Switched on, the
// grids show 255 as FF and 130 as 82, while the tables keep decimal. A dash is left as it is.
// Typed hex is limited to two digits, and 1F is stored as 31.
TEST_F(ReportingPageTest, HexSwitchShowsByteCodesInHexAndTypedHexIsStoredAsDecimal) {
    SetNetwork(1, 1, 0, true, /*hexOffered=*/true);
    ResetInputRows(Inputs(), 3);
    SetCell(Inputs(), 0, "eventCode1", "255");
    SetCell(Inputs(), 0, "type", 1);
    SetCell(Inputs(), 0, "timeout", 40);
    SetCell(Events(), LowBatteryRow, "eventCode1", "130");
    auto* hexSwitch = Child<QCheckBox>("EventCodesInHexChk");
    ASSERT_TRUE(Child<QWidget>("nt1CbBackgroundPnl")->isVisible());
    hexSwitch->click();
    EXPECT_TRUE(State().Network(1).codesInHex);
    EXPECT_EQ(Shown("InputGrd", 0, input_col::eventCode1), "FF");
    EXPECT_EQ(Shown("EventCodeGrd", LowBatteryRow, event_col::eventCode1), "82");
    EXPECT_EQ(Shown("EventCodeGrd", TestRow, event_col::restoreCode1), "-");

    const EditorRun run = Edit("InputGrd", 0, [&](TInputEditFrm& dialog) {
        auto* edit = Code(dialog, "nt1EventCodeEdt");
        EXPECT_EQ(edit->text(), "FF");
        Type(edit, "1fa"); // two hex digits at most
        EXPECT_EQ(edit->text(), "1F");
        Ok(dialog);
    });
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_EQ(Cell(Inputs(), 0, "eventCode1"), "31");
    // Only the edited code changes; the restore code keeps its value.
    EXPECT_EQ(Cell(Inputs(), 0, "restoreCode1"), "0"); // untouched
    EXPECT_EQ(Shown("InputGrd", 0, input_col::eventCode1), "1F");
    EXPECT_TRUE(State().Network(1).codesCustomised);

    // Another protocol clears the switch; one without "hd" hides it.
    SetNetwork(1, 1, 0, true, /*hexOffered=*/false, QStringLiteral("OTHER"));
    // A change of protocol name clears the flag and the check box, and the hidden panel takes the
    // switch out of reach. The grid then shows the stored 31 again.
    EXPECT_FALSE(State().Network(1).codesInHex);
    EXPECT_FALSE(hexSwitch->isChecked());
    EXPECT_FALSE(Child<QWidget>("nt1CbBackgroundPnl")->isVisible());
    EXPECT_EQ(Shown("InputGrd", 0, input_col::eventCode1), "31");
}

// The grids from the keyboard: Enter on the current row opens its editor,
// as a double-click does.
TEST_F(ReportingPageTest, EnterOnTheCurrentRowOpensTheEditorOfThatRow) {
    SetNetwork(1, 1);
    ResetInputRows(Inputs(), 3);
    struct Case {
        const char* grid;
        int row;
        QString name; // what the editor's caption ends with
    };
    const Case cases[] = {{"EventCodeGrd", LowBatteryRow, T("lowBatteryCode")},
                          {"InputGrd", 1, Cell(Inputs(), 1, "input")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        auto* view = Child<QTableView>(c.grid);
        view->setFocus();
        // Makes network 1's event code cell the current one in the chosen row.
        view->setCurrentIndex(view->model()->index(c.row, TCodeGridModel::EventCodeColumn(1)));
        QString caption;
        QTimer answer; // dies with this pass, so it never fires into a later one
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<TInputEditFrm*>(QApplication::activeModalWidget())) {
                caption = dialog->windowTitle();
                dialog->reject();
            }
        });
        answer.start(0);
        QTest::keyClick(view, Qt::Key_Return);
        // The caption stays empty if no editor opened.
        EXPECT_TRUE(caption.endsWith(QStringLiteral(" : ") + c.name)) << caption.toStdString();
    }
}

// Delete empties a code only where the editor lets the code be empty: a
// one-byte decimal code, on a network and row whose codes are in use.
TEST_F(ReportingPageTest, DeleteEmptiesACodeOnlyWhereTheProtocolAllowsNoCode) {
    struct Case {
        const char* what;
        int kind;
        int digits;
        bool inHex;
        bool on;
        int row;
        const char* field;
        bool cleared;
    };
    const Case cases[] = {
        {"decimal byte code", 1, 0, false, true, LowBatteryRow, "eventCode1", true},
        {"decimal byte restore code", 1, 0, false, true, LowBatteryRow, "restoreCode1", true},
        {"hexadecimal byte code", 1, 0, true, true, LowBatteryRow, "eventCode1", false},
        {"Contact ID code", 2, 0, false, true, LowBatteryRow, "eventCode1", false},
        {"fixed-digit code", 3, 4, false, true, LowBatteryRow, "eventCode1", false},
        {"network switched off", 1, 0, false, false, LowBatteryRow, "eventCode1", false},
        {"event without restore code", 1, 0, false, true, TestRow, "restoreCode1", false},
    };
    auto* view = Child<QTableView>("EventCodeGrd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNetwork(1, c.kind, c.digits, c.on, /*hexOffered=*/c.inHex);
        if (c.inHex)
            State().SetCodesInHex(1, true);
        State().SetCodesCustomised(1, false);
        SetCell(Events(), c.row, "isOn", "Yes");
        SetCell(Events(), c.row, "eventCode1", "130");
        if (c.row != TestRow)
            SetCell(Events(), c.row, "restoreCode1", "131");
        const QString before = Cell(Events(), c.row, c.field);
        const bool restore = QString::fromLatin1(c.field).startsWith("restore");
        view->setFocus();
        view->setCurrentIndex(
            view->model()->index(c.row, TCodeGridModel::EventCodeColumn(1) + (restore ? 1 : 0)));
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_EQ(Cell(Events(), c.row, c.field), c.cleared ? QString() : before);
        EXPECT_EQ(State().Network(1).codesCustomised, c.cleared);
    }
}

// Input type 2 and delay 20 keep the codes enabled and the row valid. A decimal byte code stops at
// 255, so the digit that would exceed it is refused (256 keeps 25, 300 keeps 30), and a letter is
// never accepted.
TEST_F(ReportingPageTest, ByteCodeOutsideTheRangeCannotBeTyped) {
    SetNetwork(1, 1);
    ResetInputRows(Inputs(), 1);
    SetCell(Inputs(), 0, "type", 2);
    SetCell(Inputs(), 0, "timeout", 20);
    Edit("InputGrd", 0, [&](TInputEditFrm& dialog) {
        auto* edit = Code(dialog, "nt1EventCodeEdt");
        for (const auto& [typed, kept] : {std::pair{"256", "25"}, {"300", "30"}, {"1a9", "19"}}) {
            Type(edit, QString::fromLatin1(typed));
            EXPECT_EQ(edit->text(), kept) << typed;
        }
        // Cancel, so nothing typed here is stored.
        Cancel(dialog);
    });
}

// Type 3 shows as EOL. Choosing None, at index 0, disables all four code edits and the delay edit.
// OK then stores type 0, but network 2's code and the delay stay in the table.
TEST_F(ReportingPageTest, InputTypeNoneDisablesCodesAndDelayAndOkKeepsTheCodes) {
    SetNetwork(1, 1);
    SetNetwork(2, 1);
    SetBothFrequencies(true);
    ResetInputRows(Inputs(), 2);
    SetCell(Inputs(), 1, "type", 3);
    SetCell(Inputs(), 1, "timeout", 100);
    SetCell(Inputs(), 1, "eventCode2", "17");
    const EditorRun run = Edit("InputGrd", 1, [&](TInputEditFrm& dialog) {
        EXPECT_EQ(dialog.windowTitle(), T("input") + " : IN2");
        auto* status = dialog.findChild<QComboBox*>(QStringLiteral("StatusCmb"));
        EXPECT_EQ(status->currentText(), "EOL");
        EXPECT_TRUE(Code(dialog, "nt2EventCodeEdt")->isEnabled());
        status->setCurrentIndex(0);
        for (const char* name :
             {"nt1EventCodeEdt", "nt1RestoreCodeEdt", "nt2EventCodeEdt", "nt2RestoreCodeEdt"})
            EXPECT_FALSE(Code(dialog, name)->isEnabled()) << name;
        EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("DelayEdt"))->isEnabled());
        Ok(dialog);
    });
    EXPECT_FALSE(run.stayedOpen);
    EXPECT_EQ(Cell(Inputs(), 1, "type"), "0");
    EXPECT_EQ(Cell(Inputs(), 1, "eventCode1"), "0");
    EXPECT_EQ(Cell(Inputs(), 1, "eventCode2"), "17");
    EXPECT_EQ(Cell(Inputs(), 1, "timeout"), "100");
    EXPECT_EQ(Shown("InputGrd", 1, input_col::type), "None");
}

// Network 2's edits are enabled only when network 2 is on and the both-frequencies right is
// checked. Network 1's edit is enabled in every case.
TEST_F(ReportingPageTest, NetworkTwoIsEditableOnlyWhenOnAndBothFrequenciesAreAllowed) {
    SetNetwork(1, 1);
    ResetInputRows(Inputs(), 1);
    SetCell(Inputs(), 0, "type", 1);
    SetCell(Inputs(), 0, "timeout", 20);
    struct Case {
        bool on;
        bool both;
        bool editable;
    };
    for (const Case c :
         {Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        // The trace prints on and both as 0 or 1.
        SCOPED_TRACE(testing::Message() << c.on << c.both);
        SetNetwork(2, 1, 0, c.on);
        SetBothFrequencies(c.both);
        Edit("InputGrd", 0, [&](TInputEditFrm& dialog) {
            EXPECT_EQ(Code(dialog, "nt2EventCodeEdt")->isEnabled(), c.editable);
            EXPECT_EQ(Code(dialog, "nt2RestoreCodeEdt")->isEnabled(), c.editable);
            EXPECT_TRUE(Code(dialog, "nt1EventCodeEdt")->isEnabled());
            Cancel(dialog);
        });
    }
}

// Cancel leaves the code and both customised flags as they were. OK stores the code typed for
// network 2 and marks network 2 alone as customised.
TEST_F(ReportingPageTest, CancelChangesNoCodeAndNoCustomisedFlagWhileOkMarksTheEditedNetwork) {
    SetCell(Events(), LowBatteryRow, "isOn", "Yes");
    SetNetwork(1, 1);
    SetNetwork(2, 1);
    SetBothFrequencies(true);
    SetCell(Events(), LowBatteryRow, "eventCode2", "5");
    Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        Type(Code(dialog, "nt2EventCodeEdt"), "77");
        Cancel(dialog);
    });
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "eventCode2"), "5");
    EXPECT_FALSE(State().Network(1).codesCustomised);
    EXPECT_FALSE(State().Network(2).codesCustomised);

    Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        Type(Code(dialog, "nt2EventCodeEdt"), "77");
        Ok(dialog);
    });
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "eventCode2"), "77");
    EXPECT_FALSE(State().Network(1).codesCustomised);
    EXPECT_TRUE(State().Network(2).codesCustomised);
    // Only that row changed.
    EXPECT_EQ(Cell(Events(), LowBatteryRow + 1, "eventCode2"), "");
}

// Type 1 enables the delay edit. A new row's delay of 0 is refused, and the message names the 0
// that was typed. Accepted delays are rounded down to a step of twenty: 25 becomes 20, and 1200019
// becomes 1200000. Larger values are clamped to 1200000.
TEST_F(ReportingPageTest, InputDelayBelowTwentyIsRefusedAndKeptInStepsOfTwenty) {
    SetNetwork(1, 1);
    ResetInputRows(Inputs(), 1); // a new row: delay 0
    SetCell(Inputs(), 0, "type", 1);
    const EditorRun refused = Edit("InputGrd", 0, [&](TInputEditFrm& dialog) { Ok(dialog); });
    EXPECT_TRUE(refused.stayedOpen);
    EXPECT_TRUE(ShownNotValid("0", "Delay"));
    EXPECT_EQ(Cell(Inputs(), 0, "timeout"), "0");

    struct Case {
        const char* typed;
        const char* stored;
    };
    for (const Case c :
         {Case{"25", "20"}, Case{"1200019", "1200000"}, Case{"9999999", "1200000"}}) {
        SCOPED_TRACE(c.typed);
        // Cleared on each pass, so after the loop only the last case's messages remain, and those
        // are checked below.
        messages.clear();
        const EditorRun run = Edit("InputGrd", 0, [&](TInputEditFrm& dialog) {
            Type(dialog.findChild<QLineEdit*>(QStringLiteral("DelayEdt")), c.typed);
            Ok(dialog);
        });
        EXPECT_FALSE(run.stayedOpen);
        EXPECT_EQ(Cell(Inputs(), 0, "timeout"), c.stored);
    }
    EXPECT_FALSE(messages.empty()); // above 1 200 000: reported, then clamped
}

// The header labels show each network's protocol name and are enabled only while that network is
// on. The period and delay edits follow the same rule. In the event grid, network 1's code column
// has its own background colour, while network 2, which is off, shows the palette's button colour.
// Switching reporting off disables the grid, the edits and the labels.
TEST_F(ReportingPageTest, HeaderNamesTheProtocolsAndPanelsFollowTheNetworks) {
    SetNetwork(1, 2, 0, true, false, QStringLiteral("CIDNET"));
    SetNetwork(2, 1, 0, false, false, QStringLiteral("FASTLINK"));
    EXPECT_EQ(Child<QLabel>("NoLangprtName1Lab")->text(), "CIDNET");
    EXPECT_EQ(Child<QLabel>("NoLangprtName2Lab")->text(), "FASTLINK");
    EXPECT_TRUE(Child<QLabel>("NoLangprtName1Lab")->isEnabled());
    EXPECT_FALSE(Child<QLabel>("NoLangprtName2Lab")->isEnabled());
    for (const char* name : {"PeriodHEdt", "periodMinEdt", "DelayHEdt", "periodMinEd3"})
        EXPECT_TRUE(Child<QWidget>(name)->isEnabled()) << name;
    for (const char* name : {"periodHEd2", "periodMinEd2", "delayHEd2", "periodMinEd4",
                             "SendNoEventCh2", "sendnoEventCh4"})
        EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
    auto* grid = Child<QTableView>("EventCodeGrd");
    const auto colour = [&](int column) {
        return grid->model()
            ->data(grid->model()->index(0, column), Qt::BackgroundRole)
            .value<QColor>();
    };
    EXPECT_EQ(colour(event_col::eventCode1), QColor(245, 255, 242));
    EXPECT_EQ(colour(event_col::eventCode2), grid->palette().color(QPalette::Button));

    State().SetReportingEnabled(false);
    EXPECT_FALSE(Child<QWidget>("EventCodeGrd")->isEnabled());
    EXPECT_FALSE(Child<QWidget>("PeriodHEdt")->isEnabled());
    EXPECT_FALSE(Child<QLabel>("NoLangprtName1Lab")->isEnabled());
    State().SetReportingEnabled(true);
    EXPECT_TRUE(Child<QWidget>("PeriodHEdt")->isEnabled());
}

// The rule runs when editing finishes. At the start the period is 0 h 1 min. A zero period becomes
// one minute, 168 hours drops the minutes to 0, and 5 h 0 min stays. Typing 75 minutes keeps 59
// and reports it. Setting periodMinEd4 to 1500 from code clamps it to 1440 and reports it too.
TEST_F(ReportingPageTest, TestPeriodFollowsTheLeaveRuleAndOutOfRangeEntriesAreReported) {
    SetNetwork(1, 1);
    auto* hours = Child<TZelHexEdit>("PeriodHEdt");
    auto* minutes = Child<TZelHexEdit>("periodMinEdt");
    EXPECT_EQ(hours->Value(), 0);
    EXPECT_EQ(minutes->Value(), 1);
    struct Case {
        int h, m, wantH, wantM;
    };
    for (const Case c : {Case{0, 0, 0, 1}, Case{168, 30, 168, 0}, Case{5, 0, 5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m);
        hours->SetValue(c.h);
        minutes->SetValue(c.m);
        emit minutes->editingFinished();
        EXPECT_EQ(hours->Value(), c.wantH);
        EXPECT_EQ(minutes->Value(), c.wantM);
    }
    minutes->setFocus();
    minutes->selectAll();
    QTest::keyClicks(minutes, "75");
    EXPECT_EQ(minutes->Value(), 59);
    EXPECT_TRUE(ShownNotValid("75", "periodMin"));
    const std::size_t shown = messages.size();
    Child<TZelHexEdit>("periodMinEd4")->SetValue(1500);
    EXPECT_EQ(Child<TZelHexEdit>("periodMinEd4")->Value(), 1440);
    EXPECT_EQ(messages.size(), shown + 1);
}

// Picks a language other than the current one, which needs at least two languages. The stored isOn
// value stays Yes, while the shown on/off and event names come in the new language. The language
// is switched back at the end, because the language object is shared by the later tests.
TEST_F(ReportingPageTest, LanguageChangeKeepsEveryOnOffStateInTheNewLanguage) {
    SetNetwork(1, 1);
    Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        dialog.findChild<QCheckBox*>(QStringLiteral("typeEventsChb"))->click();
        Ok(dialog);
    });
    ASSERT_EQ(Cell(Events(), LowBatteryRow, "isOn"), "Yes");
    TGLanguage& lang = TGLanguage::Instance();
    const QString before = lang.CurrentLanguage();
    const QString other = lang.Languages().at(lang.Languages().at(0) == before ? 1 : 0);
    ASSERT_TRUE(lang.SwitchLanguage(other));
    form->Retranslate();
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "isOn"), "Yes");
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "typeEvents"), T("Yes"));
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "event"), T("lowBatteryCode"));
    EXPECT_EQ(Cell(Events(), TestRow, "typeEvents"), T("No"));
    lang.SwitchLanguage(before);
    form->Retranslate();
}

// Five input rows make the page taller than its view, and processing the pending events lays it
// out. The wheel event is marked as coming from the window system, so it travels on to the page
// when the grid does not use it, and the page's scroll bar must move.
TEST_F(ReportingPageTest, WheelOverAGridScrollsThePage) {
    ResetInputRows(Inputs(), 5);
    auto* page = Child<QScrollArea>("ReportingTbs");
    QApplication::processEvents();
    QScrollBar* bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the page fits: nothing to scroll";
    bar->setValue(0);
    auto* grid = Child<QTableView>("EventCodeGrd");
    const QPointF at(10, 10);
    QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel); // as from the window system: it may travel up
    qApp->notify(grid->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
}

// Checks the text property of every object in the dialog; objects without that property give an
// empty string. Any text of more than two characters wrapped in question marks fails the test.
TEST_F(ReportingPageTest, EditorTextsAreAllTranslated) {
    SetNetwork(1, 1);
    Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        for (const QObject* o : dialog.findChildren<QObject*>()) {
            const QString text = o->property("text").toString();
            EXPECT_FALSE(text.startsWith(u'?') && text.endsWith(u'?') && text.size() > 2)
                << o->objectName().toStdString();
        }
        EXPECT_EQ(dialog.windowTitle(), T("event") + " : " + T("lowBatteryCode"));
        Cancel(dialog);
    });
}

// On the simulated R52 (an R52C with five inputs, or an R52 with three).
class ReportingPageDeviceTest : public ReportingPageTest,
                                public ::testing::WithParamInterface<const char*> {
protected:
    std::optional<QStringList> WithDevice() const override {
        return QStringList{QStringLiteral("--model"), QString::fromLatin1(GetParam())};
    }

    // Connects and waits up to ten seconds for the buttons panel to be enabled, then shows the
    // Reporting page again.
    void Connect() {
        ASSERT_TRUE(form->Connect(true));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return Child<QWidget>("ButtonsPnl")->isEnabled(); }, 10000));
        ShowReportingPage();
    }

    // The user picks network n's protocol on the main page.
    void Choose(int n, const char* name) {
        auto* combo = Child<QComboBox>(QStringLiteral("Format%1Cmb").arg(n).toLatin1().constData());
        const int index = combo->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        ShowReportingPage();
    }
};

// The input grid must have as many rows as the catalogue reports inputs. With CIDNET chosen, both
// grids show codes of the Contact ID text length.
TEST_P(ReportingPageDeviceTest, ListsTheDevicesInputsAndTheProtocolsCodesAndEditsOneRowOnly) {
    Connect();
    const int inputs = form->ProtocolCatalogue().InputCount();
    ASSERT_GT(inputs, 0);
    EXPECT_EQ(Child<QTableView>("InputGrd")->model()->rowCount(), inputs);

    Choose(1, "CIDNET");
    EXPECT_EQ(Child<QLabel>("NoLangprtName1Lab")->text(), "CIDNET");
    const QString code = Shown("EventCodeGrd", LowBatteryRow, event_col::eventCode1);
    EXPECT_EQ(code.size(), ContactIdTextLength) << code.toStdString();
    EXPECT_EQ(Shown("InputGrd", 0, input_col::eventCode1).size(), ContactIdTextLength);

    // Cancel changes nothing; OK changes the edited row only.
    SetCell(Events(), LowBatteryRow, "isOn", "Yes");
    const QString before = Cell(Events(), LowBatteryRow + 1, "eventCode1");
    Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        Type(Code(dialog, "nt1EventCodeEdt"), "E999 99 999");
        Cancel(dialog);
    });
    EXPECT_EQ(Cell(Events(), LowBatteryRow, "eventCode1"), code);
    EXPECT_FALSE(State().Network(1).codesCustomised);
    Edit("EventCodeGrd", LowBatteryRow, [&](TInputEditFrm& dialog) {
        Type(Code(dialog, "nt1EventCodeEdt"), "E401 02 003");
        Ok(dialog);
    });
    EXPECT_EQ(Shown("EventCodeGrd", LowBatteryRow, event_col::eventCode1), "E401 02 003");
    EXPECT_EQ(Cell(Events(), LowBatteryRow + 1, "eventCode1"), before);
    EXPECT_TRUE(State().Network(1).codesCustomised);
}

// Runs each device test once for each of the two simulated models.
INSTANTIATE_TEST_SUITE_P(Models, ReportingPageDeviceTest, ::testing::Values("R52C", "R52"));

} // namespace
} // namespace r52
