/*
 * Tests ProgramDataDirectory, which, given the programs folder, names the folder that holds the
 * data. That is either the programs folder itself or share/r52config beside its parent. A
 * GLanguage.lng or Settings/defaults.dfl beside the programs keeps the programs folder, even when
 * the shared folder holds both. Otherwise the shared folder wins if it holds either file. An
 * unrelated file beside the programs does not count, and with neither folder holding a data file
 * the programs folder is named.
 */
#include "i18n/program_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace r52;

namespace {

// An install-like tree: <root>/bin for the programs, <root>/share/r52config for
// the data, each holding the given files.
class ProgramDataTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir(root_.path()).mkpath(QStringLiteral("bin")));
    }
    QString Bin() const { return root_.filePath(QStringLiteral("bin")); }
    QString Shared() const { return root_.filePath(QStringLiteral("share/r52config")); }
    // Creates the parent folders of name first, so "Settings/defaults.dfl" makes Settings. It then
    // leaves an empty file, since only the file's presence matters.
    static void Put(const QString& dir, const QString& name) {
        ASSERT_TRUE(QDir(dir).mkpath(QFileInfo(QDir(dir).filePath(name)).path()));
        QFile file(QDir(dir).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir root_;
};

TEST_F(ProgramDataTree, BuildTree_FilesBesideThePrograms_WinOverAnInstalledCopy) {
    Put(Bin(), QStringLiteral("GLanguage.lng"));
    Put(Shared(), QStringLiteral("GLanguage.lng"));
    Put(Shared(), QStringLiteral("Settings/defaults.dfl"));
    EXPECT_EQ(ProgramDataDirectory(Bin()), Bin());
}

TEST_F(ProgramDataTree, EitherFileMarksTheFolderThatHoldsTheData) {
    const struct {
        const char* besidePrograms; // nullptr: nothing beside the programs
        const char* shared;         // nullptr: no shared data folder
        bool expectShared;
    } cases[] = {
        {"Settings/defaults.dfl", "GLanguage.lng", false},
        {nullptr, "GLanguage.lng", true},
        {nullptr, "Settings/defaults.dfl", true},
        {nullptr, nullptr, false},
        {"notes.txt", "GLanguage.lng", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.besidePrograms ? c.besidePrograms : "-") << " / "
                                        << (c.shared ? c.shared : "-"));
        // A fresh tree per case keeps files from earlier cases from deciding later ones.
        QTemporaryDir fresh;
        ASSERT_TRUE(fresh.isValid());
        const QString bin = fresh.filePath(QStringLiteral("bin"));
        const QString shared = fresh.filePath(QStringLiteral("share/r52config"));
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.besidePrograms)
            Put(bin, QString::fromLatin1(c.besidePrograms));
        if (c.shared)
            Put(shared, QString::fromLatin1(c.shared));
        // The expected folder is the shared one only when the case says so, otherwise the programs
        // folder.
        EXPECT_EQ(ProgramDataDirectory(bin), c.expectShared ? shared : bin);
    }
}

TEST_F(ProgramDataTree, SharedFolderWithoutTheFiles_NamesTheProgramsFolder) {
    ASSERT_TRUE(QDir().mkpath(Shared()));
    // Messages about a missing language file then point beside the programs.
    EXPECT_EQ(ProgramDataDirectory(Bin()), Bin());
}

} // namespace
