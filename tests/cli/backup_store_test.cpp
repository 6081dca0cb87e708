/*
 * Tests for TBackupStore, each with a temporary folder of its own. DeviceParts builds a
 * configuration for a given serial, and a given account id so that backups can be told apart.
 * StoreOk stores one and records a failure when no path comes back. The cases check a round trip
 * and the file permissions, pruning to the newest KeepPerDevice per serial, backups made in the
 * same millisecond, backups dated ahead by a wrong clock, and a folder that cannot be created.
 */
#include "config_sample.h"
#include "file_helpers.h"
#include "settings/backup_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace r52 {
namespace {

namespace sl = settings_layout;

// A fixed UTC instant keeps the file names and listed times predictable.
const QDateTime Noon(QDate(2026, 12, 13), QTime(12, 0, 0), Qt::UTC);

ConfigFileParts DeviceParts(uint32_t serial, int accountId = 0x1A2B) {
    TSettingsImage s = test::SampleSettings();
    s.SetAccountId(ReportingNetwork::Net1, accountId);
    ConfigFileParts parts = test::SampleParts(s, "1234");
    // The serial in the info record decides the backup's file name and the set that List and
    // pruning group it into.
    parts.infoRecord = test::SampleInfoFrame("R52C", "V150512", serial);
    return parts;
}

class BackupStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    [[nodiscard]] QString Folder() const { return dir_.filePath("backups"); }
    // This uses EXPECT rather than ASSERT, so the calling test goes on and the store's error text
    // is printed.
    QString StoreOk(const TBackupStore& store, const ConfigFileParts& parts,
                    const QDateTime& when) {
        QString error;
        const QString path = store.Store(parts, when, error);
        EXPECT_FALSE(path.isEmpty()) << error.toStdString();
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(BackupStoreTest, Store_KeepsTheImageAsAnOrdinaryPrivateFile) {
    const TBackupStore store(Folder());
    const ConfigFileParts parts = DeviceParts(52004711);
    const QString path = StoreOk(store, parts, Noon);
    // The name is the serial, an underscore, the UTC time down to milliseconds with a trailing Z,
    // and .cfg.
    EXPECT_EQ(QFileInfo(path).fileName(), "52004711_20261213-120000-000Z.cfg");
    const OpenConfigResult file = test::OpenParts(parts);
    const OpenConfigResult back = ParseConfigFile(AsBytes(test::ReadAll(path)), {});
    ASSERT_TRUE(back.errorKey.isEmpty()) << back.errorKey.toStdString();
    EXPECT_EQ(back.info.serial, 52004711u);
    EXPECT_EQ(back.profileText, file.profileText);
    EXPECT_EQ(back.fileAccessCode, "1234");
    const TSettingsImage a(file.settingsFrame);
    const TSettingsImage b(back.settingsFrame);
    // Only the first sl::DataSize bytes of the two settings images are compared.
    EXPECT_TRUE(std::equal(a.Data().begin(), a.Data().begin() + sl::DataSize, b.Data().begin()));
    // The backup holds both access codes: nobody else may read it.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // Neither the file nor its folder may have any group or other permission bits, while the owner
    // can still read the file.
    EXPECT_FALSE(QFileInfo(path).permissions() & others);
    EXPECT_FALSE(QFileInfo(Folder()).permissions() & others);
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ReadUser);
}

TEST_F(BackupStoreTest, ManyWrites_KeepTheNewestPerDeviceAndNothingElseIsTouched) {
    const TBackupStore store(Folder());
    // A backup of another serial and a foreign file in the same folder must survive the pruning of
    // serial 52004711.
    const QString other = StoreOk(store, DeviceParts(7), Noon);
    ASSERT_TRUE(test::WriteAll(QDir(Folder()).filePath("mine.cfg"), "kept"));
    // Three more than the limit, one minute apart, so the three oldest must be pruned.
    const int total = TBackupStore::KeepPerDevice + 3;
    for (int i = 0; i < total; ++i)
        (void)StoreOk(store, DeviceParts(52004711, i), Noon.addSecs(60 * i));
    const auto kept = store.List(QStringLiteral("52004711"));
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(TBackupStore::KeepPerDevice));
    for (std::size_t i = 0; i < kept.size(); ++i) // newest first
        EXPECT_EQ(kept[i].time, Noon.addSecs(60 * (total - 1 - static_cast<int>(i))));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_TRUE(QFile::exists(QDir(Folder()).filePath("mine.cfg")));
    EXPECT_EQ(store.List(QStringLiteral("7")).size(), 1u);
}

TEST_F(BackupStoreTest, TwoBackupsInOneMillisecond_StayApart) {
    const TBackupStore store(Folder());
    const QString a = StoreOk(store, DeviceParts(1, 1), Noon);
    // Both backups carry the same instant but must get different paths, and the one stored second
    // lists first.
    const QString b = StoreOk(store, DeviceParts(1, 2), Noon);
    EXPECT_NE(a, b);
    const auto list = store.List(QStringLiteral("1"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, b); // the later one is the newer
}

// The clock ran a year ahead for a dozen writes and was then put right: the
// backups it dated are older than they say. A new backup (and the one just
// before it, which a write elsewhere may still rely on) survives its own
// pruning; the far-dated ones keep their newest ten.
TEST_F(BackupStoreTest, BackupsDatedAheadByAWrongClock_NeverPushTheNewOneOut) {
    const TBackupStore store(Folder());
    const QDateTime ahead = Noon.addYears(1);
    // Two more than the limit, all dated a year ahead and a minute apart.
    const int dated = TBackupStore::KeepPerDevice + 2;
    for (int i = 0; i < dated; ++i)
        (void)StoreOk(store, DeviceParts(52004711, i), ahead.addSecs(60 * i));
    const QString before = StoreOk(store, DeviceParts(52004711, 100), Noon);
    const QString made = StoreOk(store, DeviceParts(52004711, 101), Noon.addSecs(1));
    EXPECT_TRUE(QFile::exists(made));
    EXPECT_TRUE(QFile::exists(before)) << "a write that began a second earlier relies on it";
    const OpenConfigResult back = ParseConfigFile(AsBytes(test::ReadAll(made)), {});
    EXPECT_EQ(TSettingsImage(back.settingsFrame).AccountId(ReportingNetwork::Net1), 101);
    const auto kept = store.List(QStringLiteral("52004711"));
    // Of the limit + 4 stored, the two oldest far-dated ones go, which leaves the newest
    // KeepPerDevice far-dated ones plus before and made.
    ASSERT_EQ(kept.size(), static_cast<std::size_t>(TBackupStore::KeepPerDevice + 2));
    EXPECT_EQ(kept.front().time, ahead.addSecs(60 * (dated - 1)));
    // The far-dated entries list first, by their stamps, and the oldest survivor among them is the
    // one from i = 2.
    EXPECT_EQ(kept[TBackupStore::KeepPerDevice - 1].time, ahead.addSecs(60 * 2));
    // Once nine more are made by the right clock, the first of them goes.
    for (int i = 0; i < TBackupStore::KeepPerDevice - 1; ++i)
        (void)StoreOk(store, DeviceParts(52004711, i), Noon.addSecs(2 + i));
    // After KeepPerDevice - 1 more right-clock backups, before is pruned while made stays.
    EXPECT_FALSE(QFile::exists(before));
    EXPECT_TRUE(QFile::exists(made));
}

TEST_F(BackupStoreTest, FolderThatCannotBeMade_FailsWithAReasonAndLeavesNothing) {
    // A plain file sits where a folder is needed, so the backup folder cannot be created.
    ASSERT_TRUE(test::WriteAll(dir_.filePath("blocker"), "a file, not a folder"));
    const TBackupStore store(dir_.filePath("blocker/backups"));
    QString error;
    EXPECT_TRUE(store.Store(DeviceParts(1), Noon, error).isEmpty());
    EXPECT_TRUE(error.contains("blocker")) << error.toStdString();
    // Afterwards the temporary folder must hold only the blocker, with no partly made folder or
    // file left behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"blocker"});
}

} // namespace
} // namespace r52
