// The CID to UNI window, opened from the real main window's Tools menu and
// talking through a real serial port to the simulated device.
#include "code_table_files.h"
#include "i18n/g_language.h"
#include "main_form_fixture.h"
#include "protocol/frame.h"
#include "protocol/packet_manager.h"
#include "settings/code_table_block.h"
#include "settings/code_table_rows.h"
#include "settings/memory_tables.h"
#include "sim_process.h"
#include "ui/main/main_form.h"
#include "ui/reporting/cid_to_uni_form.h"
#include "ui/reporting/code_table_grid_model.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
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
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace r52 {
namespace {

// One call of the form's messenger, kept with its kind so tests can check both.
struct ShownMessage {
    TMessageKind kind;
    QString text;
};

// The simulator's built-in table (data/sim/code_table.ini), in order.
const std::vector<CodeTableEntry> SimTable = {
    {"E110", 1, 10},  {"E110z", 2, 11}, {"E120", 3, 12},   {"E120z", 4, 13}, {"E130", 5, 14},
    {"E130z", 6, 15}, {"E301", 16, 30}, {"E301z", 17, 31}, {"E302", 18, 32}, {"E302z", 19, 33},
    {"E401", 32, 40}, {"E402", 33, 41}, {"E602", 48, 60},  {"E627", 49, 61}, {"E628", 50, 62}};

// Translates through the same language singleton the form uses, so expected texts match what the
// window shows in any language.
QString T(const char* key, const QStringList& args = {}) {
    return TGLanguage::Instance().Translate(QString::fromLatin1(key), args);
}

// Each test gets fresh temporary directories for program files, settings and chosen files;
// messages, the access-code question and file dialogs are all answered through the form's options,
// so no real dialog opens.
class CIDtoUNITest : public ::testing::Test {
protected:
    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    QTemporaryDir files;
    std::vector<ShownMessage> messages;
    QStringList chosenFiles; // answers of the file dialogs, in order
    std::unique_ptr<TMainFormFrm> form;
    // sim is the simulated device; only tests that talk to the device start it.
    test::SimProcess sim;

    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && settingsDir.isValid() && files.isValid());
        // The language file has to be in the program directory before CreateForm, as T and the
        // form read their texts from it.
        ASSERT_TRUE(test::CopyLanguageFile(programDir.path()));
    }

    // Members are destroyed in reverse order, so without this reset sim would go before the form
    // still connected to it.
    void TearDown() override { form.reset(); }

    // Must run before CreateForm: it stores the simulator's port in the settings directory that
    // the form is created with.
    void StartSim(const QStringList& options = {}) {
        ASSERT_TRUE(sim.Start(options)) << sim.Error().toStdString();
        test::StoreMainPort(settingsDir.path(), sim.PortPath());
    }

    void CreateForm(const QString& heldCode = QStringLiteral("1234")) {
        TMainFormOptions options = test::BaseFormOptions(programDir.path(), settingsDir.path());
        options.messenger = [this](QWidget*, TMessageKind kind, const QString&,
                                   const QString& text) {
            // Every message is recorded and answered with true.
            messages.push_back({kind, text});
            return true;
        };
        // The access-code question is closed: only the held code is used.
        options.accessCodeAnswer = [](QString&, bool&) { return false; };
        // Checks that each file dialog asks for the uni suffix and answers with the next entry of
        // chosenFiles; once they run out it answers with an empty string.
        options.fileChooser = [this](QWidget*, const TFileDialogSpec& spec) {
            EXPECT_EQ(spec.defaultSuffix, "uni");
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        };
        form = std::make_unique<TMainFormFrm>(std::move(options));
        // Tests pass an empty or wrong code here to reach the access-code error paths.
        form->SetCurrentAccessCode(heldCode);
        form->show();
    }

    // The form's code table model, which the window edits and Read and Load fill; Entries reads it
    // back.
    QStandardItemModel& Table() const { return form->Tables().CodeTable(); }

    // Opens Tools > CID to UNI table, runs `body` on the shown window and
    // closes it with its OK button.
    void WithWindow(const std::function<void(TCIDtoUNIFrm&)>& body) {
        // ran proves the timer callback actually ran while the window was open.
        bool ran = false;
        // Queued before the trigger, because triggering runs the window modally and returns only
        // when it closes; the callback then runs inside that modal loop and finds the window as
        // the active modal widget.
        QTimer::singleShot(0, form.get(), [&] {
            auto* window = qobject_cast<TCIDtoUNIFrm*>(QApplication::activeModalWidget());
            ran = true;
            ASSERT_NE(window, nullptr);
            body(*window);
            // Clicking OK ends the modal loop, so the trigger below returns.
            window->findChild<QPushButton*>(QStringLiteral("OkBtn"))->click();
        });
        form->findChild<QAction*>(QStringLiteral("CIDtoUNIMmi"))->trigger();
        EXPECT_TRUE(ran);
        // A window left open would still be the active modal widget here.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "OK closes the window";
    }

    static void Click(TCIDtoUNIFrm& w, const char* button) {
        // Buttons are found by object name; a missing one fails the test with its name instead of
        // crashing.
        auto* b = w.findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }

    // What the grid shows in a cell (row 0-based, column a code_col number).
    static QString Shown(TCIDtoUNIFrm& w, int row, int column) {
        return w.GridModel().index(row, column).data().toString();
    }

    // Types `text` into a cell as a user does: open the editor, type, Enter.
    static void Type(TCIDtoUNIFrm& w, int row, int column, const QString& text) {
        QTableView* grid = w.Grid();
        const QModelIndex index = w.GridModel().index(row, column);
        // The cell must be current before edit, or the editor opens elsewhere.
        grid->setCurrentIndex(index);
        grid->edit(index);
        auto* editor = grid->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << "no editor opened";
        // Selecting all makes the typed text replace the old value instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits and closes on its next turn; the closed editor
        // goes now, so the next edit finds its own.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A leftover editor would be found by the next Type in place of its own.
        ASSERT_EQ(grid->findChild<QLineEdit*>(), nullptr) << "the editor stayed open";
    }

    std::vector<CodeTableEntry> Entries() const { return CollectCodeTableEntries(Table()); }

    // True if any recorded message has both this kind and exactly this text.
    bool Shown(TMessageKind kind, const QString& text) const {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const ShownMessage& m) { return m.kind == kind && m.text == text; });
    }
};

TEST_F(CIDtoUNITest, ReadFillsTheRowsWithTheDevicesTableAndMarksRestoreCodes) {
    StartSim();
    CreateForm();
    // Forty dummy rows are more than the simulator's fifteen, so Read has to clear rows 15 and
    // beyond, as row 20 checks.
    FillCodeTable(Table(), std::vector<CodeTableEntry>(40, {"E999", 9, 9}));
    WithWindow([&](TCIDtoUNIFrm& w) {
        EXPECT_EQ(w.windowTitle(), T("CIDtoUNI"));
        Click(w, "ReadBtn");
        EXPECT_EQ(Entries(), SimTable);
        EXPECT_EQ(Shown(w, 1, code_col::CID), "E110z");
        // Row 1 holds E110z, so its z column shows +z; row 0 holds E110 and shows nothing.
        EXPECT_EQ(Shown(w, 1, code_col::z), "+z");
        EXPECT_EQ(Shown(w, 0, code_col::z), "");
        EXPECT_FALSE(Table().data(Table().index(20, code_col::CID)).isValid())
            << "rows after the device's are cleared";
        EXPECT_EQ(w.Grid()->currentIndex().row(), 0);
    });
    EXPECT_TRUE(form->Connected()) << "Read connects a window that was not connected";
    EXPECT_TRUE(messages.empty());
}

// With ReadAfterConnect set, a connect could be followed by a settings read; the listener counts
// the frames handled for 1 across both Reads.
TEST_F(CIDtoUNITest, ReadConnectsWithoutTheSettingsReadThatMayFollowAConnect) {
    StartSim();
    {
        // The block closes the QSettings so the value is written before the form is created.
        QSettings store(settingsDir.filePath(QStringLiteral("R52config.conf")),
                        QSettings::IniFormat);
        store.setValue(QStringLiteral("ReadAfterConnect"), true);
    }
    CreateForm();
    int infoReads = 0;
    form->PacketManager().Get(1)->AddListener([&](const TDeviceFrame&) { ++infoReads; });
    WithWindow([&](TCIDtoUNIFrm& w) {
        Click(w, "ReadBtn");
        Click(w, "ReadBtn"); // connected now: no second connect
    });
    // Exactly one such frame: the first Read connects and nothing else is read, and the second
    // Read does not connect again.
    EXPECT_EQ(infoReads, 1);
    EXPECT_EQ(Entries(), SimTable);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CIDtoUNITest, ChangedRowWrittenAndReadBackIsThere) {
    StartSim();
    CreateForm();
    WithWindow([&](TCIDtoUNIFrm& w) {
        Click(w, "ReadBtn");
        Type(w, 2, code_col::CID, "R130");
        Type(w, 2, code_col::UNI, "200");
        Type(w, 2, code_col::PELO, "7");
        // Row 15 is the first row after the simulator's fifteen, so this adds a sixteenth entry
        // with UNI and PELO 0.
        Type(w, 15, code_col::CID, "E700z"); // a new row: UNI and PELO become 0
        std::vector<CodeTableEntry> want = SimTable;
        want[2] = {"R130", 200, 7};
        want.push_back({"E700z", 0, 0});
        ASSERT_EQ(Entries(), want);
        Click(w, "WriteBtn");
        // 16 is the fifteen simulator rows plus the new one.
        EXPECT_TRUE(Shown(TMessageKind::Information, T("codeTableWritten", {"16"})));
        // Clearing the table first means the second Read can only find the rows by asking the
        // device.
        FillCodeTable(Table(), {});
        Click(w, "ReadBtn");
        EXPECT_EQ(Entries(), want);
    });
}

TEST_F(CIDtoUNITest, EmptyTableWrittenClearsTheDevicesTable) {
    StartSim();
    CreateForm();
    WithWindow([&](TCIDtoUNIFrm& w) {
        // Written before any Read, while the table is still empty; the count 0 appears in the
        // message checked after the window closes.
        Click(w, "WriteBtn");
        // Filling the table before reading shows that the following Read replaces it with the
        // device's now empty table.
        FillCodeTable(Table(), SimTable);
        Click(w, "ReadBtn");
        EXPECT_TRUE(Entries().empty());
    });
    EXPECT_TRUE(Shown(TMessageKind::Information, T("codeTableWritten", {"0"})));
}

TEST_F(CIDtoUNITest, SaveThenLoadPacksTheRowsInUseToTheTopInOrder) {
    CreateForm();
    QStandardItemModel& t = Table();
    // Rows in use are scattered, with the last at row 299; after Save and Load they must sit in
    // rows 0 to 2 in the same order.
    const std::pair<int, CodeTableEntry> placed[] = {
        {3, {"E130", 5, 1}}, {10, {"R130z", 6, 2}}, {299, {"E602", 255, 255}}};
    for (const auto& [row, e] : placed) {
        SetCodeTableCid(t, row, QString::fromLatin1(e.cid));
        t.setData(t.index(row, code_col::UNI), e.uni);
        t.setData(t.index(row, code_col::PELO), QString::number(e.pelo));
    }
    t.setData(t.index(20, code_col::CID), "E140"); // no UNI: not in use, not saved
    const QString file = files.filePath("table.uni");
    // Both dialogs, Save's and Load's, answer with the same file.
    chosenFiles = {file, file};
    WithWindow([&](TCIDtoUNIFrm& w) {
        Click(w, "SaveBtn");
        Click(w, "LoadBtn");
        const std::vector<CodeTableEntry> want = {
            {"E130", 5, 1}, {"R130z", 6, 2}, {"E602", 255, 255}};
        EXPECT_EQ(Entries(), want);
        EXPECT_EQ(Shown(w, 1, code_col::CID), "R130z");
        // Row 3 held E130 before the Load; it is empty afterwards because E130 moved to row 0.
        EXPECT_FALSE(t.data(t.index(3, code_col::CID)).isValid());
        EXPECT_FALSE(t.data(t.index(20, code_col::CID)).isValid());
    });
    EXPECT_TRUE(messages.empty());
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // 11 * 3 + 11 = 44 bytes for the three saved rows; the row with only a CID adds nothing.
    EXPECT_EQ(bytes.size(), 11 * 3 + 11);
    const auto parsed = ParseCodeTableFile(AsBytes(bytes));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->storedCheck, parsed->computedCheck);
}

TEST_F(CIDtoUNITest, HexEntryOfFFStores255AndDecimalMaskRefusesAbove255) {
    CreateForm();
    WithWindow([&](TCIDtoUNIFrm& w) {
        Type(w, 0, code_col::CID, "E130");
        auto* hex = w.findChild<QCheckBox*>(QStringLiteral("hexChk"));
        // Switches the UNI and PELO editors to hexadecimal entry and display.
        hex->click();
        Type(w, 0, code_col::UNI, "ff");
        Type(w, 0, code_col::PELO, "1a");
        EXPECT_EQ(Table().data(Table().index(0, code_col::UNI)), QVariant(255));
        // Typing 1a stores PELO as the text 26 while UNI holds the number 255, so the two columns
        // are compared differently.
        EXPECT_EQ(Table().data(Table().index(0, code_col::PELO)).toString(), "26");
        EXPECT_EQ(Shown(w, 0, code_col::UNI), "FF");
        EXPECT_EQ(Shown(w, 0, code_col::PELO), "1A");
        Type(w, 0, code_col::UNI, "1FF"); // the mask takes two digits only
        // Of 1FF only 1F is taken, so 31 is stored.
        EXPECT_EQ(Table().data(Table().index(0, code_col::UNI)), QVariant(0x1F));
        hex->click();
        // Back in decimal, the same stored 26 is shown as 26.
        EXPECT_EQ(Shown(w, 0, code_col::PELO), "26");
        Type(w, 0, code_col::UNI, "255");
        EXPECT_EQ(Table().data(Table().index(0, code_col::UNI)), QVariant(255));
        Type(w, 0, code_col::UNI, "256"); // the 6 is refused
        // Typing 256 keeps only 25, since the decimal mask allows nothing above 255.
        EXPECT_EQ(Table().data(Table().index(0, code_col::UNI)), QVariant(25));
    });
}

TEST_F(CIDtoUNITest, CidEndingInZShowsPlusZAndFillsEmptyCodesWithZero) {
    CreateForm();
    WithWindow([&](TCIDtoUNIFrm& w) {
        Type(w, 5, code_col::CID, "R401z");
        EXPECT_EQ(Shown(w, 5, code_col::z), "+z");
        // Entering a CID in an empty row fills UNI and PELO with 0.
        EXPECT_EQ(Shown(w, 5, code_col::UNI), "0");
        EXPECT_EQ(Shown(w, 5, code_col::PELO), "0");
        Type(w, 5, code_col::CID, "R401");
        EXPECT_EQ(Shown(w, 5, code_col::z), "");
        // The z and Num columns are derived, so they never take an editor.
        EXPECT_FALSE(w.GridModel().flags(w.GridModel().index(5, code_col::z)) & Qt::ItemIsEditable);
        EXPECT_FALSE(w.GridModel().flags(w.GridModel().index(5, code_col::Num)) &
                     Qt::ItemIsEditable);
    });
}

TEST_F(CIDtoUNITest, UserWithoutTheRightCanLookButNotEditOrWrite) {
    StartSim();
    CreateForm();
    // Turning admin mode off after creation; the window opened afterwards has to respect it.
    form->SetAdminMode(false);
    WithWindow([&](TCIDtoUNIFrm& w) {
        for (int column : {code_col::CID, code_col::UNI, code_col::PELO})
            EXPECT_FALSE(w.GridModel().flags(w.GridModel().index(0, column)) & Qt::ItemIsEditable);
        // Even a direct edit call opens no editor when the flags deny it.
        w.Grid()->edit(w.GridModel().index(0, code_col::CID));
        EXPECT_EQ(w.Grid()->findChild<QLineEdit*>(), nullptr);
        EXPECT_FALSE(w.findChild<QPushButton*>(QStringLiteral("WriteBtn"))->isEnabled());
        // Reading is still allowed and fills the table as for an admin.
        Click(w, "ReadBtn");
        EXPECT_EQ(Entries(), SimTable);
    });
}

TEST_F(CIDtoUNITest, NoHeldCodeShowsBadAccessCodeAndSendsNothing) {
    StartSim();
    // Runs once with no held code and once with a code that differs from the simulator's; the form
    // is rebuilt for each so state does not carry over.
    for (const QString& held : {QString(), QStringLiteral("813592")}) {
        SCOPED_TRACE(held.toStdString());
        form.reset();
        CreateForm(held);
        WithWindow([&](TCIDtoUNIFrm& w) {
            Click(w, "ReadBtn");
            Click(w, "WriteBtn");
        });
        EXPECT_FALSE(form->Connected()) << "nothing was sent";
        // One message per click, Read and Write each refused before anything is sent.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, T("BadAccessCode"));
        messages.clear();
    }
}

TEST_F(CIDtoUNITest, RefusedCodeIsShownAndLeavesTheTableAsItWas) {
    StartSim();
    // The device refuses 9999, which is only found out by sending it.
    CreateForm(QStringLiteral("9999"));
    FillCodeTable(Table(), std::vector<CodeTableEntry>{{"E130", 1, 2}});
    WithWindow([&](TCIDtoUNIFrm& w) {
        Click(w, "ReadBtn");
        EXPECT_TRUE(Shown(TMessageKind::Error, T("ErrorWrongPassword")));
        EXPECT_EQ(Entries(), (std::vector<CodeTableEntry>{{"E130", 1, 2}}));
        messages.clear();
        // After the refusal the window rejects the code itself, showing BadAccessCode without
        // asking the device.
        Click(w, "WriteBtn"); // the refused code is not sent again
        EXPECT_TRUE(Shown(TMessageKind::Error, T("BadAccessCode")));
    });
}

TEST_F(CIDtoUNITest, SaveThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    CreateForm();
    // The first Save targets a directory that does not exist, the second a path taken by a folder.
    const QString missingDir = files.filePath("no-such-dir/t.uni");
    QDir(files.path()).mkdir("taken.uni"); // a folder where the file should go
    const QString folder = files.filePath("taken.uni");
    chosenFiles = {missingDir, folder};
    WithWindow([&](TCIDtoUNIFrm& w) {
        Click(w, "SaveBtn");
        Click(w, "SaveBtn");
    });
    EXPECT_TRUE(
        Shown(TMessageKind::Error, T("codeTableNotSaved", {QDir::toNativeSeparators(missingDir)})));
    EXPECT_TRUE(
        Shown(TMessageKind::Error, T("codeTableNotSaved", {QDir::toNativeSeparators(folder)})));
    EXPECT_FALSE(QFile::exists(missingDir));
    // Only files are listed, so the taken.uni folder does not count; any partial file would.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList());
}

TEST_F(CIDtoUNITest, LoadWarnsAboutDamagedCutOrLongFilesAndRefusesTinyOnes) {
    CreateForm();
    const std::vector<CodeTableEntry> three = {{"E130", 1, 2}, {"E131", 3, 4}, {"E132", 5, 6}};
    const QByteArray good = BuildCodeTableFile(three);
    QByteArray damaged = good;
    // Flipping the lowest bit of byte 20 spoils the file's check value while keeping its length.
    damaged[20] = static_cast<char>(damaged[20] ^ 0x01);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message; // empty: none
        TMessageKind kind;
        std::size_t loaded; // entries in the table afterwards
    };
    // Messages show paths with native separators, so expected texts are built the same way.
    const QString dir = QDir::toNativeSeparators(files.path()) + QDir::separator();
    // Every case starts from three entries: damaged files still load with a notice, the cut file
    // loses its last entry, the 320-entry file is cut to 300 rows, and tiny or missing files are
    // refused, keeping the three.
    const Case cases[] = {
        {"good.uni", good, QString(), TMessageKind::Plain, 3},
        {"damaged.uni", damaged, T("codeTableFileDamaged", {dir + "damaged.uni"}),
         TMessageKind::Information, 3},
        {"cut.uni", good.left(good.size() - 5), T("codeTableFileCut", {dir + "cut.uni", "3", "2"}),
         TMessageKind::Information, 2},
        {"long.uni", test::LongCodeTableFile(320),
         T("codeTableFileLong", {dir + "long.uni", "320"}), TMessageKind::Information, 300},
        {"tiny.uni", good.left(3), T("codeTableNotATable", {dir + "tiny.uni"}), TMessageKind::Error,
         3},
        {"missing.uni", QByteArray(), T("codeTableNotRead", {dir + "missing.uni"}),
         TMessageKind::Error, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.filePath(QString::fromLatin1(c.name));
        // missing.uni has no bytes, so no file is written and the Load fails to open it.
        if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        FillCodeTable(Table(), three);
        messages.clear();
        chosenFiles = {path};
        WithWindow([&](TCIDtoUNIFrm& w) { Click(w, "LoadBtn"); });
        EXPECT_EQ(Entries().size(), c.loaded);
        // An empty message means the case must show nothing; kind is then not checked.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.empty());
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].kind, c.kind);
            EXPECT_EQ(messages[0].text, c.message);
        }
    }
}

TEST_F(CIDtoUNITest, DuplicateCidIsPointedOutInTheStatusLineAndTheRow) {
    CreateForm();
    FillCodeTable(Table(), std::vector<CodeTableEntry>{{"E130", 1, 2}, {"E131", 3, 4}});
    WithWindow([&](TCIDtoUNIFrm& w) {
        auto* status = w.findChild<QLabel*>(QStringLiteral("NoLangCheckLab"));
        // The status line counts the two rows in use.
        EXPECT_EQ(status->text(), T("codeCheckNothing", {"2"}));
        Type(w, 1, code_col::CID, "E130");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return status->text() != T("codeCheckNothing", {"2"}); }, 5000));
        // The arguments 2, the quoted CID and 1 match row 1 (counted from 0) repeating the CID of
        // row 0.
        const QString finding = T("codeCheckDuplicateCid", {"2", "\"E130\"", "1"});
        EXPECT_EQ(status->text(), T("codeCheckFound", {"2", "1"}) + "\n" + finding);
        const QModelIndex cell = w.GridModel().index(1, code_col::CID);
        EXPECT_TRUE(cell.data(Qt::BackgroundRole).isValid());
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), finding);
        // Only the repeating row is coloured, not the row it repeats.
        EXPECT_FALSE(w.GridModel().index(0, code_col::CID).data(Qt::BackgroundRole).isValid());
    });
}

TEST_F(CIDtoUNITest, GridShowsTheColumnsInOrderWithTranslatedCaptions) {
    CreateForm();
    WithWindow([&](TCIDtoUNIFrm& w) {
        QHeaderView* header = w.Grid()->horizontalHeader();
        QStringList captions;
        // Captions are read in visual order through logicalIndex, so moved header sections are
        // checked where the user sees them.
        for (int visual = 0; visual < header->count(); ++visual)
            captions << w.GridModel()
                            .headerData(header->logicalIndex(visual), Qt::Horizontal)
                            .toString();
        EXPECT_EQ(captions, (QStringList{T("Num"), T("CID"), T("UNI"), T("PELO"), T("z")}));
        EXPECT_EQ(T("UNI"), "VEK2M");
        // The caption is translated, yet the table still finds its column under the name UNI.
        EXPECT_EQ(FieldColumn(Table(), "UNI"), code_col::UNI) << "the table keeps its names";
        for (QWidget* child : w.findChildren<QWidget*>()) {
            // Widgets without a text property give an empty string and pass the check.
            const QString text = child->property("text").toString();
            EXPECT_FALSE(text.startsWith(u'?') && text.endsWith(u'?'))
                << child->objectName().toStdString();
        }
    });
}

} // namespace
} // namespace r52
