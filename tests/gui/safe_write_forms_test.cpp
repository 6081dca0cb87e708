// The windows of safe writes: the changes question, the backup list, and the
// recent-files list behind "Open last".
#include "ui/main/recent_files.h"
#include "ui/main/restore_backup_form.h"
#include "ui/main/write_changes_form.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace r52 {
namespace {

TEST(WriteChangesForm, Changes_AreShownOneRowEachWithTheirNetwork) {
    TWriteChangesFrm form;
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
    EXPECT_TRUE(form.AskAgain());
    ask->setChecked(false);
    EXPECT_FALSE(form.AskAgain());
    ASSERT_NE(form.findChild<QPushButton*>("WriteBtn"), nullptr);
}

TEST(RestoreBackupForm, UnreadableBackups_CannotBeChosen) {
    TRestoreBackupFrm form;
    const QDateTime t(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC);
    form.SetBackups({{"/b/new.cfg", t, true, {{"settings.network1.rf", 1, "rf", "1", "2"}}},
                     {"/b/bad.cfg", t.addSecs(-60), false, {}}});
    auto* grid = form.findChild<QTableWidget*>("NoLangBackupsGrd");
    auto* restore = form.findChild<QPushButton*>("RestoreChosenBtn");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(restore, nullptr);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(form.Selected(), 0); // the newest is offered first
    EXPECT_TRUE(grid->item(0, 1)->text().contains("rf (1)"));
    EXPECT_TRUE(restore->isEnabled());
    grid->selectRow(1);
    EXPECT_EQ(form.Selected(), 1);
    EXPECT_FALSE(restore->isEnabled());
}

TEST(RecentFiles, NewestFirstNoTwiceAndBounded) {
    QTemporaryDir dir;
    QSettings store(dir.filePath("r.ini"), QSettings::IniFormat);
    TRecentFiles recent(store);
    EXPECT_TRUE(recent.Files().isEmpty());
    for (int i = 0; i < TRecentFiles::MaxFiles + 2; ++i)
        recent.Add(dir.filePath(QStringLiteral("%1.cfg").arg(i)));
    recent.Add(dir.filePath("3.cfg"));
    const QStringList files = recent.Files();
    ASSERT_EQ(files.size(), TRecentFiles::MaxFiles);
    EXPECT_EQ(files[0], dir.filePath("3.cfg"));
    EXPECT_EQ(files[1], dir.filePath(QStringLiteral("%1.cfg").arg(TRecentFiles::MaxFiles + 1)));
    EXPECT_EQ(files.count(dir.filePath("3.cfg")), 1);
    recent.Remove(dir.filePath("3.cfg"));
    EXPECT_FALSE(recent.Files().contains(dir.filePath("3.cfg")));
    // Kept in the store: a new run sees the same list.
    QSettings again(dir.filePath("r.ini"), QSettings::IniFormat);
    EXPECT_EQ(TRecentFiles(again).Files(), recent.Files());
}

} // namespace
} // namespace r52
