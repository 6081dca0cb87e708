// The windows of safe writes: the changes question, the backup list, and the
// recent-files list behind "Open last".
#include "i18n/g_language.h"
#include "ui/main/recent_files.h"
#include "ui/main/restore_backup_form.h"
#include "ui/main/write_changes_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace r52 {
namespace {

// Runs `answer` on the modal dialog once it is shown.
void WhenShown(const std::function<void(QWidget&)>& answer) {
    // A zero-delay timer fires only when an event loop next runs. That loop is the dialog's own
    // modal loop, so call this before the call that opens the dialog. `answer` is captured by copy
    // because this function returns long before the timer fires.
    QTimer::singleShot(0, [answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        // If no modal widget is active when the timer fires, the assertion fails and `answer` is
        // never run.
        ASSERT_NE(dialog, nullptr);
        answer(*dialog);
    });
}

// The rows of a grid as "cell|cell|..." lines.
QStringList Rows(QWidget& dialog, const char* grid) {
    auto* table = dialog.findChild<QTableWidget*>(QString::fromLatin1(grid));
    // EXPECT rather than ASSERT, because this function returns a value. A missing grid is
    // reported, and the loop's `table &&` test then yields an empty list instead of dereferencing
    // null.
    EXPECT_NE(table, nullptr) << grid;
    QStringList rows;
    for (int r = 0; table && r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        // Empty cells stay as empty fields between the bars, so a row with no network and no old
        // value reads "|name||new".
        rows << cells.join(u'|');
    }
    return rows;
}

// The changes of a write that stamps the date, changes network 1's account ID
// and the administrator code, as the core lists them.
std::vector<TSettingChange> SampleChanges() {
    // The device side: date stamp 2026-12-01 and administrator code "1234".
    TConfigView device;
    device.settings.SetDateStamp(QDate(2026, 12, 1));
    (void)device.settings.SetAdminCode("1234");
    // A copy of the device's settings, changed in three places, is the image about to be written.
    TSettingsImage next = device.settings;
    next.SetDateStamp(QDate(2026, 12, 13));
    next.SetAccountId(ReportingNetwork::Net1, 42);
    (void)next.SetAdminCode("4321");
    // The tests below expect three changes from this: the date, network 1's account ID and the
    // administrator code.
    return ListSettingChanges(device, next.Record());
}

// The changes question and the restore list in the user's words and language,
// with the build's language file; codes are never shown.
class SettingWordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language object is one shared instance, so each test starts from the build's
        // language file with English active.
        TGLanguage& lang = TGLanguage::Instance();
        lang.SetProgramDirectory(QStringLiteral(R52_BIN_DIR));
        ASSERT_EQ(lang.LoadLanguageFile().status, LanguageLoadStatus::Loaded);
        (void)lang.SwitchLanguage(QStringLiteral("English"));
    }
    // Switches back because a test may leave another language active in the shared instance, and
    // the next test would see it.
    void TearDown() override {
        (void)TGLanguage::Instance().SwitchLanguage(QStringLiteral("English"));
    }

    // The rows the real changes question shows; it is cancelled.
    static QStringList QuestionRows(const std::vector<TSettingChange>& changes) {
        // The answer runs inside AskWriteChanges's modal loop, so `rows` is filled before that
        // call returns. The Cancel click is why the call returns false.
        QStringList rows;
        WhenShown([&rows](QWidget& d) {
            rows = Rows(d, "NoLangChangesGrd");
            d.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        // An in-out flag the dialog may change; its value after the call is not checked here.
        bool askAgain = true;
        EXPECT_FALSE(AskWriteChanges(nullptr, changes, askAgain));
        return rows;
    }
};

// Each row is network, name, before and after. The code row has no old value and a note in place
// of the new one. The rows keep the same order in both languages.
TEST_F(SettingWordsTest, ChangesQuestion_NamesSettingsAsThePagesDoInTheUsersLanguage) {
    const auto changes = SampleChanges();
    EXPECT_EQ(QuestionRows(changes),
              (QStringList{"|Administrator code||changed (codes are not shown)",
                           "|Date of last change|2026-12-01|2026-12-13", "1|Account ID|0|42"}));
    // ASSERT, so a language that fails to switch stops the test before the German comparison.
    ASSERT_TRUE(TGLanguage::Instance().SwitchLanguage(QStringLiteral("Deutsch")));
    EXPECT_EQ(
        QuestionRows(changes),
        (QStringList{"|Administratorcode||geändert (Codes werden nicht angezeigt)",
                     "|Datum der letzten Änderung|2026-12-01|2026-12-13", "1|Account-ID|0|42"}));
}

TEST_F(SettingWordsTest, RestoreList_NamesSettingsWithTheirNetwork) {
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    QStringList rows;
    WhenShown([&rows](QWidget& d) {
        rows = Rows(d, "NoLangBackupsGrd");
        d.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    // One readable backup with the sample changes and an empty journal; -1 is what Cancel gives.
    EXPECT_EQ(ChooseBackup(nullptr, {{"/b/new.cfg", t, true, SampleChanges()}}, {}), -1);
    ASSERT_EQ(rows.size(), 1);
    // Here the network is part of the name ("Network 1 Account ID"), while the changes question
    // keeps it in its own column. The count of changes leads the list.
    EXPECT_TRUE(
        rows[0].endsWith("|3: Administrator code, Date of last change, Network 1 Account ID"))
        << rows[0].toStdString();
}

// Beside the backups: the device's writes from the journal, newest first,
// and how many damaged lines were skipped.
TEST_F(SettingWordsTest, RestoreList_ShowsTheDevicesWritesFromTheJournal) {
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    TJournalContents journal;
    TJournalRecord older = NewJournalRecord({}, QLatin1String(journal_source::Cli));
    older.time = t.addSecs(-3600);
    older.changes = JournalChanges(SampleChanges());
    older.outcome = QLatin1String(journal_outcome::VerifyFailed);
    older.verify = QStringLiteral("failed");
    // `newer` starts as a copy of `older`, so both carry the same changes; only time, source,
    // outcome and verify differ.
    TJournalRecord newer = older;
    newer.time = t;
    newer.source = QLatin1String(journal_source::Window);
    newer.outcome = QLatin1String(journal_outcome::Written);
    newer.verify = QStringLiteral("passed");
    // Stored oldest first; the grid is expected newest first, so rows[0] is the window write and
    // rows[1] the CLI one.
    journal.records = {older, newer};
    // One damaged entry, so the label is expected to count one damaged line.
    journal.damaged = {{2, QStringLiteral("not JSON")}};
    QStringList rows;
    QString damaged;
    WhenShown([&rows, &damaged](QWidget& d) {
        rows = Rows(d, "NoLangJournalGrd");
        damaged = d.findChild<QLabel*>(QStringLiteral("NoLangJournalDamagedLab"))->text();
        d.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    // This backup carries no changes; only the journal grid and the damaged label are checked.
    EXPECT_EQ(ChooseBackup(nullptr, {{"/b/new.cfg", t, true, {}}}, journal), -1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].contains("|window|written, verify passed|3: Administrator code, Date of "
                                 "last change, Network 1 Account ID"))
        << rows[0].toStdString();
    // The older CLI record shows only "verify failed", with no "written" part.
    EXPECT_TRUE(rows[1].contains("|CLI|verify failed|")) << rows[1].toStdString();
    EXPECT_TRUE(damaged.contains("1 damaged line")) << damaged.toStdString();
}

TEST(WriteChangesForm, Changes_AreShownOneRowEachWithTheirNetwork) {
    TWriteChangesFrm form;
    // Each entry gives name, network, field, before and after. Network 0 shows as an empty first
    // cell, and the field text appears as given.
    form.SetChanges({{"settings.panelType", 0, "panelType", "1 (Generic panel)", "2"},
                     {"settings.network2.accountId", 2, "accountId", "511 (777)", "12"}});
    auto* grid = form.findChild<QTableWidget*>("NoLangChangesGrd");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "");
    EXPECT_EQ(grid->item(0, 2)->text(), "1 (Generic panel)");
    EXPECT_EQ(grid->item(1, 0)->text(), "2");
    EXPECT_EQ(grid->item(1, 1)->text(), "accountId");
    EXPECT_EQ(grid->item(1, 3)->text(), "12");
    auto* ask = form.findChild<QCheckBox*>("AskBeforeWriteChk");
    ASSERT_NE(ask, nullptr);
    // AskAgain starts true and then follows the checkbox.
    EXPECT_TRUE(form.AskAgain());
    ask->setChecked(false);
    EXPECT_FALSE(form.AskAgain());
    ASSERT_NE(form.findChild<QPushButton*>("WriteBtn"), nullptr);
}

TEST(RestoreBackupForm, UnreadableBackups_CannotBeChosen) {
    TRestoreBackupFrm form;
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    // The second backup is unreadable and one minute older.
    form.SetBackups({{"/b/new.cfg", t, true, {{"settings.network1.rf", 1, "rf", "1", "2"}}},
                     {"/b/bad.cfg", t.addSecs(-60), false, {}}});
    auto* grid = form.findChild<QTableWidget*>("NoLangBackupsGrd");
    auto* restore = form.findChild<QPushButton*>("RestoreChosenBtn");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(restore, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(form.Selected(), 0); // the newest is offered first
    // Column 1 starts with the count of differences, here one.
    EXPECT_TRUE(grid->item(0, 1)->text().startsWith("1: "));
    EXPECT_TRUE(restore->isEnabled());
    // Selected follows the grid's selection, and an unreadable row disables the restore button.
    grid->selectRow(1);
    EXPECT_EQ(form.Selected(), 1);
    EXPECT_FALSE(restore->isEnabled());
}

TEST(RecentFiles, NewestFirstNoTwiceAndBounded) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("r.ini"), QSettings::IniFormat);
    TRecentFiles recent(store);
    EXPECT_TRUE(recent.Files().isEmpty());
    // Adds MaxFiles + 2 files, so the two oldest, 0.cfg and 1.cfg, fall off. If MaxFiles were 8,
    // the list would run from 9.cfg down to 2.cfg.
    for (int i = 0; i < TRecentFiles::MaxFiles + 2; ++i)
        recent.Add(dir.filePath(QStringLiteral("%1.cfg").arg(i)));
    // 3.cfg is already in the list, so adding it again moves it to the front without growing the
    // list or keeping a second copy.
    recent.Add(dir.filePath("3.cfg"));
    const QStringList files = recent.Files();
    ASSERT_EQ(files.size(), TRecentFiles::MaxFiles);
    EXPECT_EQ(files[0], dir.filePath("3.cfg"));
    // Right after the moved file comes the last file the loop added.
    EXPECT_EQ(files[1], dir.filePath(QStringLiteral("%1.cfg").arg(TRecentFiles::MaxFiles + 1)));
    EXPECT_EQ(files.count(dir.filePath("3.cfg")), 1);
    recent.Remove(dir.filePath("3.cfg"));
    EXPECT_FALSE(recent.Files().contains(dir.filePath("3.cfg")));
    // Kept in the store: a new run sees the same list.
    QSettings again(dir.filePath("r.ini"), QSettings::IniFormat);
    // A second QSettings on the same ini file stands for a new run reading the stored list.
    EXPECT_EQ(TRecentFiles(again).Files(), recent.Files());
}

} // namespace
} // namespace r52
