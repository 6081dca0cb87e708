// The main window as a person drives it against the simulated R52 (admin
// code 1234, user code 5678): buttons clicked, lists dropped down, rows
// edited, with the access codes, files and questions answered through the
// window's seams.
#include "i18n/g_language.h"
#include "link/serial_port_transport.h"
#include "main_window_test.h"
#include "protocol/packet_manager.h"
#include "settings/config_file.h"
#include "settings/device_workflow.h"
#include "settings/memory_tables.h"
#include "settings/settings_image.h"
#include "ui/diagnostics/wait_form.h"
#include "ui/main/main_form.h"
#include "ui/main/settings_workflow.h"
#include "ui/reporting/input_edit_form.h"
#include "ui/reporting/zel_hex_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

namespace sl = settings_layout;

// Answered to the window's access-code question. DeviceImage also reads the device directly with
// the admin code, and a read with User leaves the form out of admin mode.
const QString Admin = QStringLiteral("1234");
const QString User = QStringLiteral("5678");

// Message texts are stored already translated, so expected texts are looked up in the current
// language before they are compared.
QString T(const char* key) {
    return TGLanguage::Instance().Translate(QString::fromLatin1(key));
}

// The settings data of a record without the checksum and the date stamp.
QByteArray Comparable(const TDeviceFrame& record) {
    // Copies the first DataSize bytes of the data area and zeroes the 2 checksum bytes and 3
    // date-stamp bytes. Two records written at different times then compare equal when only their
    // settings match.
    QByteArray data(reinterpret_cast<const char*>(record.DataArea().data()), sl::DataSize);
    data.replace(static_cast<qsizetype>(sl::Checksum), 2, QByteArray(2, '\0'));
    data.replace(static_cast<qsizetype>(sl::DateStamp), 3, QByteArray(3, '\0'));
    return data;
}

// Fixture that answers every seam of the window from its own fields. Tests set codeAnswers,
// nextFile and answerQuestions before the click that needs them.
class WindowFlowTest : public test::MainWindowTest {
protected:
    QTemporaryDir files;
    // Passed as the form's backup folder, so backups made during a test stay in a temporary
    // directory.
    QTemporaryDir backupDir;
    QStringList boxes;       // "<kind>:<text>" of every message shown
    QStringList codeAnswers; // one per access-code question; none left: cancel
    QString nextFile;        // what the file dialog answers
    // Only Question messages return this value; every other kind of message is answered true.
    bool answerQuestions = true;

    // Both temporary directories must exist before the program directory is set up.
    // ASSERT_NO_FATAL_FAILURE ends SetUp if the helper asserted.
    void SetUp() override {
        ASSERT_TRUE(files.isValid() && backupDir.isValid());
        ASSERT_NO_FATAL_FAILURE(SetUpProgramDir());
    }

    // Builds a new form whose lambdas capture `this`, so they read the fixture's fields when the
    // form calls them, not when the form is created. A code question takes the first queued code,
    // and an empty queue returns false (cancel). The file chooser ignores the dialog spec and
    // returns nextFile. The changes summary is always accepted.
    void CreateForm() {
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        options.messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                   const QString& text) {
            boxes << QStringLiteral("%1:%2").arg(static_cast<int>(kind)).arg(text);
            return kind == TMessageKind::Question ? answerQuestions : true;
        };
        options.accessCodeAnswer = [this](QString& code, bool&) {
            if (codeAnswers.isEmpty())
                return false;
            code = codeAnswers.takeFirst();
            return true;
        };
        options.fileChooser = [this](QWidget*, const TFileDialogSpec&) { return nextFile; };
        options.backupFolder = backupDir.path();
        options.changesAnswer = [](const std::vector<TSettingChange>&, bool&) { return true; };
        form = std::make_unique<TMainFormFrm>(std::move(options));
        form->show();
    }

    // Starts the simulator before the form exists, so the form is created with the simulator
    // already running.
    void Start(const QStringList& simOptions = {}) {
        StartSim(simOptions);
        CreateForm();
    }

    // Queues exactly one code, so a second code question during the read is cancelled. On failure,
    // every message shown is printed.
    void Read(const QString& code) {
        codeAnswers = {code};
        Click("ReadBtn");
        ASSERT_TRUE(form->DataLoaded()) << boxes.join(u'\n').toStdString();
    }

    void SelectTreeKey(const char* key) { SelectPage(QString::fromLatin1(key)); }

    // The user drops network n's protocol list down and closes it again.
    void DropDown(int n) {
        // Clicking opens the popup and Escape closes it, leaving the current index unchanged.
        auto* combo = Child<QComboBox>(QStringLiteral("Format%1Cmb").arg(n));
        QTest::mouseClick(combo, Qt::LeftButton);
        QTest::keyClick(combo->view(), Qt::Key_Escape);
    }

    // The user drops the list down and picks `name` from it.
    void Choose(int n, const char* name) {
        // Looks up the index first and fails if `name` is not in the list. The pick is made in the
        // popup view and committed with Return, as a keyboard user would. Any question this raises
        // therefore goes through the messenger.
        auto* combo = Child<QComboBox>(QStringLiteral("Format%1Cmb").arg(n));
        const int index = combo->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        QTest::mouseClick(combo, Qt::LeftButton);
        QAbstractItemView* list = combo->view();
        list->setCurrentIndex(list->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
        // Checks that the combo really holds the picked entry once the popup has closed.
        ASSERT_EQ(combo->currentIndex(), index);
    }

    // Only builds a path inside the temporary directory; the file is created later by the window's
    // Save.
    QString File(const char* name) const { return files.filePath(QString::fromLatin1(name)); }

    // The device's settings image, read beside the window.
    static TDeviceFrame DeviceImage(const QString& port) {
        TSerialPortTransport transport(port);
        TDeviceSession session(transport, 5000);
        TDeviceFrame image;
        EXPECT_TRUE(session.Connect());
        EXPECT_TRUE(session.ReadSettingsRecord(Admin.toLatin1(), image))
            << session.ErrorKey().toStdString();
        return image;
    }

    // Compares the translated key with the field after the first colon of each recorded
    // "<kind>:<text>" line.
    [[nodiscard]] bool Shown(const char* key) const {
        const QString text = T(key);
        for (const QString& box : boxes)
            if (box.section(u':', 1) == text)
                return true;
        return false;
    }
    // Counts recorded lines that contain `prefix` anywhere, using QStringList::filter substring
    // matching.
    [[nodiscard]] int Count(const QString& prefix) const {
        return static_cast<int>(boxes.filter(prefix).size());
    }
};

// ---------------------------------------------------------------- another model

QStringList InputRows(const QStandardItemModel& inputs) {
    // Joins the cells of each row with '|', so two tables compare with a single QStringList ==.
    QStringList rows;
    for (int row = 0; row < inputs.rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < inputs.columnCount(); ++c)
            cells << inputs.index(row, c).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

TEST_F(WindowFlowTest, DeviceOfAnotherModelConnectedAfterAReadLeavesTheLoadedSettingsAlone) {
    Start(); // an R52C with five inputs
    Read(Admin);
    // The device's own image right after the read, kept as the reference for the saved file.
    const TDeviceFrame readImage = DeviceImage(sim.PortPath());
    const QStringList inputsBefore = InputRows(form->Tables().InputTable());
    ASSERT_EQ(inputsBefore.size(), 5);
    const int protocolsBefore = Child<QComboBox>("Format1Cmb")->count();

    // A second simulator gives a device of a different model on a port of its own.
    test::SimProcess other; // an R52 with three inputs
    ASSERT_TRUE(other.Start({QStringLiteral("--model"), QStringLiteral("R52")}));
    // Switching the port and pressing the device button connects the new device. The expectations
    // below require the status to change while the input table and the protocol list keep their
    // loaded contents.
    form->Port().SetPortName(other.PortPath());
    Click("deviceBtn");
    EXPECT_EQ(Child<QLineEdit>("StatusDevPanel")->text(), "R52") << "the device shown is new";
    EXPECT_EQ(InputRows(form->Tables().InputTable()), inputsBefore);
    EXPECT_EQ(Child<QComboBox>("Format1Cmb")->count(), protocolsBefore);

    // Save keeps the settings with the device they came from.
    nextFile = File("loaded.cfg");
    Click("SaveBtn");
    const OpenConfigResult saved = OpenConfigFile(nextFile, {});
    ASSERT_TRUE(saved.errorKey.isEmpty()) << saved.errorKey.toStdString();
    EXPECT_EQ(ParseDeviceInfo(saved.infoFrame).model, "R52C");
    EXPECT_EQ(Comparable(saved.settingsFrame), Comparable(readImage));

    // Write compares with the loaded settings' type and sends nothing.
    const TDeviceFrame otherBefore = DeviceImage(other.PortPath());
    // Two codes are queued in case the write asks more than once; boxes is cleared so only this
    // write's messages are checked.
    codeAnswers = {Admin, Admin};
    boxes.clear();
    Click("WriteBtn");
    EXPECT_TRUE(Shown("deviceTypeDiffer")) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(DeviceImage(other.PortPath()), otherBefore);
}

// ---------------------------------------------------------------- loads never ask

TEST_F(WindowFlowTest, OpeningAFileAfterTheProtocolListWasDroppedDownAsksNothing) {
    Start();
    Read(Admin); // network 1: CIDNET, hexadecimal account ID
    nextFile = File("cidnet.cfg");
    // Saves the CIDNET settings as they were read, before the protocol is changed, so the file
    // holds the original protocol.
    Click("SaveBtn");
    Choose(1, "FASTLINK"); // other defaults: asked and answered yes
    ASSERT_EQ(Child<QComboBox>("Format1Cmb")->currentText(), "FASTLINK");
    DropDown(1);
    boxes.clear();
    // From here any question is cancelled, so an unwanted question would show up in boxes and
    // could also leave the FASTLINK state in place.
    answerQuestions = false; // a question would be cancelled
    codeAnswers = {Admin};
    Click("OpenBtn");
    EXPECT_FALSE(Shown("ProtocolDefaultsChange")) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(Child<QComboBox>("Format1Cmb")->currentText(), "CIDNET");
    EXPECT_EQ(Child<QLabel>("network1modeLab")->text(), T("hex"));
    EXPECT_TRUE(Child<TZelHexEdit>("Network1AccountID1Edt")->HexMode());
    // The value stored in the file must come back in hex mode, unchanged by the protocol switch
    // made before.
    EXPECT_EQ(Child<TZelHexEdit>("Network1AccountID1Edt")->Value(), 0x1A2B);
}

// ---------------------------------------------------------------- write after open

TEST_F(WindowFlowTest, WriteAfterAnOpenWithoutDeviceIsEnabledAndConnects) {
    StartSim();
    CreateForm();
    Read(Admin);
    nextFile = File("edited.cfg");
    Click("SaveBtn");
    // The saved file is opened outside the window, given a new account ID, and saved again with
    // the admin code. The window then has to carry that value to the device.
    OpenConfigResult file = OpenConfigFile(nextFile, {});
    TSettingsImage edited(file.settingsFrame);
    edited.SetAccountId(ReportingNetwork::Net1, 0x3333);
    ASSERT_TRUE(SaveConfigFile(
                    nextFile, {file.infoFrame, file.profileText, edited.Record(), Admin.toLatin1()})
                    .isEmpty());

    // Destroying the form drops its connection; the new form starts with no device connected.
    form.reset(); // a new run: nothing connected
    CreateForm();
    codeAnswers = {Admin};
    Click("OpenBtn");
    ASSERT_TRUE(form->Workflow().OpenedFromFile());
    EXPECT_FALSE(form->Connected());
    // Write must be available for settings that came from a file with no device connected yet.
    // Clicking it has to connect first, then write.
    ASSERT_TRUE(Child<QPushButton>("WriteBtn")->isEnabled());
    codeAnswers = {Admin};
    Click("WriteBtn");
    EXPECT_TRUE(form->Connected());
    // Reads the device directly, so the check does not rely on what the window believes it wrote.
    EXPECT_EQ(TSettingsImage(DeviceImage(sim.PortPath())).AccountId(ReportingNetwork::Net1),
              0x3333);
}

// ---------------------------------------------------------------- pages of the mode

TEST_F(WindowFlowTest, ReadWithTheUserCodeTakesTheFirmwarePageOffTheScreen) {
    Start();
    // The firmware page is made current before the read, so the read has to move the view off a
    // page that the user mode removes.
    SelectTreeKey("FirmwareTvi");
    ASSERT_EQ(form->CurrentPage()->objectName(), "FirmwareTbs");
    Read(User);
    EXPECT_FALSE(form->AdminMode());
    EXPECT_FALSE(test::TreeKeys(Child<QTreeWidget>("MainTreeView")).contains("FirmwareTvi"));
    EXPECT_EQ(Child<QStackedWidget>("MainPageControl")->currentWidget()->objectName(), "MainTbs");
    EXPECT_EQ(form->CurrentPageKey(), "MainTvi");
    EXPECT_FALSE(Child<QWidget>("FirmwareTbs")->isVisible());
}

// ---------------------------------------------------------------- switched-off network 1

// The simulator's data with `from` replaced by `to` in its settings.
bool SimDataWith(const QString& dir, const QByteArray& from, const QByteArray& to) {
    // R52_TEST_DATA_DIR is a compile-time path to the shipped simulator data. If `from` is not in
    // the file, the function returns false, so the test fails instead of running on unchanged
    // data.
    QFile shipped(QStringLiteral(R52_TEST_DATA_DIR "/../../data/sim/settings.ini"));
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = shipped.readAll();
    if (!text.contains(from))
        return false;
    // Replaces every occurrence of `from`. Success requires the whole text to be written into
    // `dir`.
    text.replace(from, to);
    QFile settings(QDir(dir).filePath(QStringLiteral("settings.ini")));
    return settings.open(QIODevice::WriteOnly) && settings.write(text) == text.size();
}

TEST_F(WindowFlowTest, SwitchedOffNetworkOneStaysOffAfterAReadAndAfterRightClicks) {
    QTemporaryDir data;
    // Clears only the lowest bit of networkFlags in the simulator's data; the test then expects
    // network 1's switch to read off.
    ASSERT_TRUE(SimDataWith(data.path(), "networkFlags=0b00000111", "networkFlags=0b00000110"));
    Start({QStringLiteral("--data-dir"), data.path()});
    Read(Admin);
    auto* on = Child<QCheckBox>("network1OnChk");
    ASSERT_FALSE(on->isChecked());
    const char* const controls[] = {"Format1Cmb",
                                    "Network1AccountID1Edt",
                                    "System1Cmb",
                                    "identification1Cmb",
                                    "RFCodeF1Cmb",
                                    "powerCm1",
                                    "EventReport1RepetitionsCmb"};
    // Network 1's controls disabled, its column filled with the button colour, and its test-report
    // panel disabled: all three must hold after each step.
    auto expectOff = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const char* name : controls)
            EXPECT_FALSE(Child<QWidget>(name)->isEnabled()) << name;
        auto* column = Child<QWidget>("NoLangNetwork1Pnl");
        EXPECT_EQ(column->palette().color(QPalette::Window),
                  column->palette().color(QPalette::Button))
            << "painted off";
        EXPECT_FALSE(Child<QWidget>("testReport1Pnl")->isEnabled());
    };
    expectOff("after the read");
    SelectTreeKey("SettingsTvi");
    // Toggling each right on the settings page re-runs the window's enabling logic. None of these
    // toggles may switch network 1's controls back on.
    for (const char* right : {"SystemChk", "AccountIDChk", "ReportingSettingsChk"}) {
        auto* box = Child<QCheckBox>(right);
        const bool was = box->isChecked();
        // x=6 at mid-height lands on the check box indicator rather than on the caption text.
        // ASSERT_NE confirms the click really toggled it.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        ASSERT_NE(box->isChecked(), was) << right;
        expectOff(right);
    }
    SelectTreeKey("MainTvi");
    // The user's own click on network 1's switch is the one change that may enable its controls
    // again.
    QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(6, on->height() / 2)); // its box
    ASSERT_TRUE(on->isChecked());
    EXPECT_TRUE(Child<QWidget>("Format1Cmb")->isEnabled()) << "switched on by the user";
}

// ---------------------------------------------------------------- factory settings

TEST_F(WindowFlowTest, RestoreFactorySettingsReportsNoLoadedValueAsInvalid) {
    Start();
    Read(Admin); // network 2: PELO, account IDs 1..7777 octal
    boxes.clear();
    // The reset asks for the code the device has before it is reset; after the reset, the form
    // must hold the factory code.
    codeAnswers = {Admin}; // the device's code before the reset
    Click("RestoreBtn");
    // The restore runs behind a wait window; the checks wait until that window has closed.
    ASSERT_TRUE(test::WaitWindowGone());
    // Counts messages of the Error kind by their "<kind>:" prefix; none may appear for values
    // loaded from the factory image.
    EXPECT_EQ(Count(QStringLiteral("%1:").arg(static_cast<int>(TMessageKind::Error))), 0)
        << boxes.join(u'\n').toStdString();
    EXPECT_EQ(form->CurrentAccessCode(), QString::fromLatin1(FactoryAccessCode));
    // The factory image: network 2 without protocol and account ID 0, shown as stored.
    EXPECT_EQ(Child<QComboBox>("Format2Cmb")->currentIndex(), -1);
    EXPECT_EQ(Child<TZelHexEdit>("Network2AccountID2Edt")->Value(), 0);
}

// ---------------------------------------------------------------- codes on the page

class CodeEditing : public WindowFlowTest {
protected:
    // Double-clicks `row` of the event grid and lets `act` work on the editor.
    void EditEvent(int row, const std::function<void(TInputEditFrm&)>& act) {
        // A double-click opens a modal dialog whose own event loop blocks until it closes. A
        // zero-delay single-shot timer runs `act` from inside that loop and rejects the dialog if
        // `act` left it open, so the double-click call returns. If no modal TInputEditFrm is
        // active when the timer fires, `opened` stays false and the expectation fails.
        SelectTreeKey("ReportingTvi");
        bool opened = false;
        QTimer answer;
        answer.setSingleShot(true);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TInputEditFrm*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = true;
            act(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        auto* view = Child<QTableView>("EventCodeGrd");
        // Pending layout events are processed first, so visualRect gives the cell's current
        // position.
        QApplication::processEvents();
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        answer.start(0);
        // A single click selects the cell before the double-click that opens the editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_TRUE(opened);
    }

    static void Ok(TInputEditFrm& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("OkBtn")), Qt::LeftButton);
    }

    // Matches the event column against the translated key. On a miss, the failure is recorded and
    // row 0 is returned, so the test can continue.
    int EventRow(const char* key) {
        QStandardItemModel& events = form->Tables().EventCodesTable();
        for (int row = 0; row < events.rowCount(); ++row)
            if (FieldValue(events, row, QStringLiteral("event")).toString() == T(key))
                return row;
        ADD_FAILURE() << key;
        return 0;
    }

    // The settings saved to a file now.
    TDeviceFrame Saved() {
        // Each call overwrites the same file, then reopens it outside the window and returns its
        // settings frame.
        nextFile = File("saved.cfg");
        Click("SaveBtn");
        const OpenConfigResult file = OpenConfigFile(nextFile, {});
        EXPECT_TRUE(file.errorKey.isEmpty());
        return file.settingsFrame;
    }
};

TEST_F(CodeEditing, EmptiedCodeIsStoredAsTheEmptyFormOfItsKind) {
    Start();
    Read(Admin);
    // Switching network 1 to FASTLINK is what makes the code field allow an empty code.
    Choose(1, "FASTLINK"); // kind 1: a code may be emptied
    const int row = EventRow("lowBatteryCode");
    EditEvent(row, [](TInputEditFrm& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("nt1EventCodeEdt"));
        ASSERT_TRUE(edit->isEnabled());
        edit->setFocus();
        // Select-all followed by Backspace empties the field the way a user would, so the editor's
        // own input handling runs.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        Ok(dialog);
    });
    EXPECT_EQ(FieldValue(form->Tables().EventCodesTable(), row, QStringLiteral("eventCode1")),
              QString());
    const TDeviceFrame saved = Saved();
    // The six bytes at data-area offset 404 must all be zero in the saved record.
    const auto code = saved.DataArea().subspan(404, 6); // low battery, network 1
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(code.data()), 6), QByteArray(6, '\0'));
}

TEST_F(CodeEditing, NetworkTwoPingFlagAndCentralUnitEventShowTheirSharedBitAlike) {
    Start();
    Read(Admin); // the shared bit is set
    SelectTreeKey("ReportingTvi");
    auto* ping = Child<QCheckBox>("sendnoEventCh4");
    const int row = EventRow("centralUnitCode");
    QStandardItemModel& events = form->Tables().EventCodesTable();
    auto isOn = [&] { return FieldValue(events, row, QStringLiteral("isOn")).toString(); };
    ASSERT_TRUE(ping->isChecked());
    ASSERT_EQ(isOn(), "Yes");

    // Unchecking the network 2 ping flag must also turn off the central unit event's row, because
    // both show the same stored bit.
    QTest::mouseClick(ping, Qt::LeftButton, {}, QPoint(6, ping->height() / 2));
    ASSERT_FALSE(ping->isChecked());
    EXPECT_EQ(isOn(), "No");
    EXPECT_EQ(FieldValue(events, row, QStringLiteral("typeEvents")).toString(), T("No"));

    // The opposite direction: switching the event on in the editor must check the ping flag again,
    // and the saved record must have the enable bit set.
    EditEvent(row, [](TInputEditFrm& dialog) {
        auto* on = dialog.findChild<QCheckBox*>(QStringLiteral("typeEventsChb"));
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(6, on->height() / 2));
        Ok(dialog);
    });
    EXPECT_EQ(isOn(), "Yes");
    EXPECT_TRUE(ping->isChecked());
    EXPECT_TRUE(Saved().DataArea()[sl::EventEnables2] & sl::EnableCentralUnit);
}

// ---------------------------------------------------------------- layout

// Every shown control of the Reporting page lies inside the page's scrolled
// content and inside each panel that holds it, in every language offered.
struct LayoutCase {
    const char* language;
    // Multiplies the form's point size, e.g. 10 pt times 1.25 gives 12.5 pt.
    double fontScale;
};

// before_ is initialised when the fixture is constructed, before the test switches language.
// TearDown switches back, so later tests start in the same language; the result of the switch is
// ignored.
class ReportingLayout : public WindowFlowTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    void TearDown() override {
        (void)TGLanguage::Instance().SwitchLanguage(before_);
        WindowFlowTest::TearDown();
    }
    QString before_ = TGLanguage::Instance().CurrentLanguage();
};

// The part of `w` that shows on `root`, cut by every widget between them.
QRect VisiblePart(const QWidget* w, const QWidget* root) {
    // Starts from w's own rectangle. At each step up to `root`, it moves into the parent's
    // coordinates and clips to the parent's size. Example: a 100x20 button at x=250 in a 300-wide
    // panel becomes (250,0,50,20), while the whole rectangle is (250,0,100,20). `root` must be an
    // ancestor of w.
    QRect part(QPoint(0, 0), w->size());
    for (const QWidget* at = w; at != root; at = at->parentWidget()) {
        part.translate(at->pos());
        part &= QRect(QPoint(0, 0), at->parentWidget()->size());
    }
    return part;
}

// Every visible control under `content` shows whole: not cut by a panel or
// the page, not squeezed below its minimum, no wrapped line lost. Returns how
// many it looked at.
int ExpectEveryControlWhole(QWidget* content, const QWidget* page) {
    int checked = 0;
    for (QWidget* w : content->findChildren<QWidget*>()) {
        // Hidden widgets, scroll bars and zero-sized widgets are skipped; only buttons, line
        // edits, labels and item views are checked.
        if (!w->isVisibleTo(page) || qobject_cast<QScrollBar*>(w) || w->size().isEmpty())
            continue;
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractItemView*>(w))
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        const QRect whole(w->mapTo(content, QPoint(0, 0)), w->size());
        EXPECT_EQ(VisiblePart(w, content), whole) << "cut off by a panel or the page";
        const auto* label = qobject_cast<QLabel*>(w);
        // A word-wrapped label may be narrower than its minimum hint because it wraps instead. Its
        // height is still checked below.
        if (!label || !label->wordWrap()) {
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << "squeezed";
        }
        if (w->hasHeightForWidth()) {
            EXPECT_GE(w->height(), w->heightForWidth(w->width())) << "lines cut off";
        }
        ++checked;
    }
    // The count lets callers fail a run that looked at almost nothing.
    return checked;
}

TEST_P(ReportingLayout, EveryControlOfTheReportingPageCanBeScrolledIntoView) {
    Start();
    SelectTreeKey("ReportingTvi");
    // The read happens with the reporting page already shown; network 2 is then switched to
    // FASTLINK.
    Read(Admin);           // both networks on, five inputs
    Choose(2, "FASTLINK"); // with the codes-in-hex switch
    const QString language = QString::fromLatin1(GetParam().language);
    // The language is switched only if it differs; Retranslate then updates the texts either way.
    if (TGLanguage::Instance().CurrentLanguage() != language) {
        ASSERT_TRUE(TGLanguage::Instance().SwitchLanguage(language));
    }
    form->Retranslate();
    QFont font = form->font(); // a desktop with larger text
    font.setPointSizeF(font.pointSizeF() * GetParam().fontScale);
    form->setFont(font);
    SelectTreeKey("ReportingTvi");
    auto* page = Child<QScrollArea>("ReportingTbs");
    QWidget* content = page->widget();
    // The layouts have settled when every wrapping text has the lines it needs.
    const auto settled = [page, content] {
        if (content->height() < content->heightForWidth(content->width()))
            return false;
        const auto all = content->findChildren<QWidget*>();
        return std::all_of(all.begin(), all.end(), [page](const QWidget* w) {
            return !w->isVisibleTo(page) || !w->hasHeightForWidth() ||
                   w->height() >= w->heightForWidth(w->width());
        });
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 5000));
    // Screenshots are saved only when R52_SHOT_DIR is set: one as shown, and one scrolled fully
    // down and right.
    if (!qEnvironmentVariableIsEmpty("R52_SHOT_DIR")) {
        const QDir shots(qEnvironmentVariable("R52_SHOT_DIR"));
        form->grab().save(shots.filePath(QStringLiteral("Reporting_%1_%2.png")
                                             .arg(GetParam().language)
                                             .arg(GetParam().fontScale)));
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        page->horizontalScrollBar()->setValue(page->horizontalScrollBar()->maximum());
        QApplication::processEvents();
        form->grab().save(shots.filePath(QStringLiteral("ReportingEnd_%1_%2.png")
                                             .arg(GetParam().language)
                                             .arg(GetParam().fontScale)));
    }
    EXPECT_GT(ExpectEveryControlWhole(content, page), 20);
}

// The main and settings pages at the window's size: the subgroup caption beside
// network 2's account ID and the user rights' captions are longest in German.
class PageLayout : public ReportingLayout {};

TEST_P(PageLayout, EveryControlOfTheMainAndSettingsPagesShowsWhole) {
    Start();
    Read(Admin); // network 2 on PELO: the subgroup shows
    const QString language = QString::fromLatin1(GetParam().language);
    if (TGLanguage::Instance().CurrentLanguage() != language) {
        ASSERT_TRUE(TGLanguage::Instance().SwitchLanguage(language));
    }
    form->Retranslate();
    // Each page is checked at the window's own size; there are no font changes in this test.
    for (const char* key : {"MainTvi", "SettingsTvi"}) {
        SCOPED_TRACE(key);
        SelectTreeKey(key);
        QWidget* page = form->CurrentPage();
        ASSERT_NE(page, nullptr);
        QApplication::processEvents();
        EXPECT_GT(ExpectEveryControlWhole(page, page), 10);
    }
}

// Four reporting-page runs: both languages at normal and enlarged text.
INSTANTIATE_TEST_SUITE_P(Languages, ReportingLayout,
                         ::testing::Values(LayoutCase{"English", 1.0}, LayoutCase{"Deutsch", 1.0},
                                           LayoutCase{"English", 1.25},
                                           LayoutCase{"Deutsch", 1.25}));

// PageLayout derives from ReportingLayout, so its TearDown also restores the language; it runs at
// normal text size only.
INSTANTIATE_TEST_SUITE_P(Languages, PageLayout,
                         ::testing::Values(LayoutCase{"English", 1.0}, LayoutCase{"Deutsch", 1.0}));

} // namespace
} // namespace r52
