/*
 * Tests the language engine TGLanguage on real files in a temporary directory. An ini-backed
 * SettingsLanguageChoiceStore stands for the stored language choice. Each test writes a language
 * file through WriteFile or WriteBytes, calls LoadLanguageFile, then checks Translate,
 * CurrentLanguage, Languages and the messages the engine hands to its handler. Later tests capture
 * stderr and the dev log to see how a cut text is reported. The last test covers how FormatText
 * and CountPlaceholders treat placeholders.
 */
#include "diagnostics/dev_log.h"
#include "i18n/g_language.h"
#include "i18n/language_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace r52;

namespace {

// A language engine on real files in a temporary directory: the language file
// and the ini file that stands for the per-user registry value.
class LanguageFixture : public ::testing::Test {
protected:
    // The store is built before the engine because the engine takes it. Setting the program
    // directory lets LoadLanguageFile() without a name find DefaultLanguageFileName inside dir_.
    // The handler appends to messages_, so tests can count each report.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = std::make_shared<SettingsLanguageChoiceStore>(dir_.filePath("user.ini"));
        language_ = std::make_unique<TGLanguage>(store_);
        language_->SetProgramDirectory(dir_.path());
        language_->SetMessageHandler([this](const QString& m) { messages_.append(m); });
    }

    // If serialising fails, written.bytes is empty and the error text is printed. The ASSERT only
    // returns from this helper, so the calling test carries on.
    void WriteFile(const LanguageFile& file, const QString& name = DefaultLanguageFileName) {
        const LanguageFileWrite written = WriteLanguageFile(file);
        ASSERT_TRUE(written.bytes) << written.error.toStdString();
        WriteBytes(*written.bytes, name);
    }
    // WriteOnly truncates, so a test can replace the file between two loads. The file is closed
    // when f goes out of scope, so the bytes are on disk before the next load.
    void WriteBytes(const QByteArray& bytes, const QString& name = DefaultLanguageFileName) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // "read" repeats "Read" in another case, so a lookup that ignores case finds two entries; the
    // tests expect the first one, "Read", to answer.
    static LanguageFile TwoLanguages() {
        return {{"English", "Deutsch"},
                {{"Read", {"Read", "Lesen"}},
                 {"ErrorOpenComport", {"Cannot open the port.", "Port nicht zu öffnen."}},
                 {"read", {"Second entry", "Zweiter Eintrag"}}}};
    }

    QTemporaryDir dir_;
    std::shared_ptr<SettingsLanguageChoiceStore> store_;
    std::unique_ptr<TGLanguage> language_;
    QStringList messages_;
};

} // namespace

// No language choice is stored here, so the first name, "English", is chosen. "READ" must give
// "Read" and not "Second entry" from the later duplicate key.
TEST_F(LanguageFixture, LoadedFileTranslatesIgnoringCaseAndFirstEntryWins) {
    WriteFile(TwoLanguages());
    EXPECT_EQ(language_->LoadLanguageFile().status, LanguageLoadStatus::Loaded);
    EXPECT_EQ(language_->Translate("Read"), "Read");
    EXPECT_EQ(language_->Translate("READ"), "Read");
    EXPECT_EQ(language_->Translate("errorOpenComport"), "Cannot open the port.");
    EXPECT_EQ(language_->Languages(), QStringList({"English", "Deutsch"}));
    EXPECT_EQ(language_->CurrentLanguage(), "English");
    EXPECT_TRUE(messages_.isEmpty());
}

// The second request in lower case still yields "?NoSuchKey?". The answer for a missing key keeps
// the first spelling asked for instead of following later requests.
TEST_F(LanguageFixture, MissingKeyShowsBetweenQuestionMarksEveryTime) {
    WriteFile(TwoLanguages());
    (void)language_->LoadLanguageFile();
    EXPECT_EQ(language_->Translate("NoSuchKey"), "?NoSuchKey?");
    EXPECT_EQ(language_->Translate("nosuchkey"), "?NoSuchKey?");
}

// An empty, unknown or wrongly cased name falls back to the first language. With two names both
// "Same", the later one (index 1) is picked, so "Read" shows "Lesen".
TEST_F(LanguageFixture, StoredChoiceSelectsTheLanguage) {
    struct Case {
        const char* stored;
        QStringList names;
        QString current;
        QString readText;
    } cases[] = {
        {"Deutsch", {"English", "Deutsch"}, "Deutsch", "Lesen"},
        {"", {"English", "Deutsch"}, "English", "Read"},
        {"Klingon", {"English", "Deutsch"}, "English", "Read"},
        {"deutsch", {"English", "Deutsch"}, "English", "Read"}, // the name compares exactly
        {"Same", {"Same", "Same"}, "Same", "Lesen"},            // the last equal name
    };
    // Each case rewrites both the file and the stored choice, then reloads on the same engine.
    // Nothing from the previous case therefore decides the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        LanguageFile file = TwoLanguages();
        file.languages = c.names;
        WriteFile(file);
        store_->WriteLanguage(c.stored);
        EXPECT_EQ(language_->LoadLanguageFile().status, LanguageLoadStatus::Loaded);
        EXPECT_EQ(language_->CurrentLanguage(), c.current);
        EXPECT_EQ(language_->Translate("Read"), c.readText);
    }
}

// A file with no language names and one entry without texts still counts as Loaded. It clears
// every text, so "Read" becomes "?Read?", yet CurrentLanguage keeps "English" from the earlier
// load.
TEST_F(LanguageFixture, FileWithoutLanguagesLoadsNoTextAndKeepsTheCurrentName) {
    WriteFile(TwoLanguages());
    (void)language_->LoadLanguageFile();
    WriteFile({{}, {{"Read", {}}}});
    EXPECT_EQ(language_->LoadLanguageFile().status, LanguageLoadStatus::Loaded);
    EXPECT_EQ(language_->Translate("Read"), "?Read?");
    EXPECT_EQ(language_->CurrentLanguage(), "English");
    EXPECT_TRUE(language_->Languages().isEmpty());
}

// A failed load, whether the file is absent or damaged, gives one message and its own status. The
// texts of the earlier successful load stay in place, so "Read" still translates.
TEST_F(LanguageFixture, MissingOrDamagedFileReportsAndKeepsTheTexts) {
    WriteFile(TwoLanguages());
    (void)language_->LoadLanguageFile();
    WriteBytes(QByteArray("\x02\x00\x00\x00\x07", 5), "broken.lng");
    struct Case {
        QString fileName;
        LanguageLoadStatus status;
        QString messageStart;
    } cases[] = {
        {"absent.lng", LanguageLoadStatus::NotFound, "Language file not found"},
        {"broken.lng", LanguageLoadStatus::Damaged, "Language file is damaged at byte 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // Cleared per case so the size check sees only this load's message.
        messages_.clear();
        const LanguageLoadResult result = language_->LoadLanguageFile(c.fileName);
        EXPECT_EQ(result.status, c.status);
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_TRUE(messages_.first().startsWith(c.messageStart))
            << messages_.first().toStdString();
        EXPECT_EQ(language_->Translate("Read"), "Read");
    }
}

// With no file ever loaded, every key shows between question marks and no language name is set.
TEST_F(LanguageFixture, NotFoundBeforeAnyLoadLeavesEveryTextAsItsKey) {
    EXPECT_EQ(language_->LoadLanguageFile().status, LanguageLoadStatus::NotFound);
    EXPECT_EQ(messages_, QStringList{"Language file not found"});
    EXPECT_EQ(language_->Translate("Read"), "?Read?");
    EXPECT_TRUE(language_->CurrentLanguage().isEmpty());
}

// A switch that changes the language stores the name and reloads, returning true. Switching to the
// language already active returns false and does nothing.
TEST_F(LanguageFixture, SwitchingStoresTheChoiceAndReloads) {
    WriteFile(TwoLanguages());
    (void)language_->LoadLanguageFile();
    EXPECT_TRUE(language_->SwitchLanguage("Deutsch"));
    EXPECT_EQ(language_->Translate("Read"), "Lesen");
    EXPECT_EQ(language_->Translate("ErrorOpenComport"), QStringLiteral("Port nicht zu öffnen."));
    EXPECT_EQ(store_->ReadLanguage(), "Deutsch");

    EXPECT_FALSE(language_->SwitchLanguage("Deutsch")); // already active: nothing happens
    EXPECT_TRUE(language_->SwitchLanguage("English"));
    EXPECT_EQ(language_->Translate("Read"), "Read");
    EXPECT_EQ(store_->ReadLanguage(), "English");
}

// A name the file lacks still counts as a switch (true), but loading falls back to the first
// language.
TEST_F(LanguageFixture, SwitchToANameTheFileLacksFallsBackToTheFirst) {
    WriteFile(TwoLanguages());
    (void)language_->LoadLanguageFile();
    EXPECT_TRUE(language_->SwitchLanguage("Klingon"));
    EXPECT_EQ(language_->CurrentLanguage(), "English");
    EXPECT_EQ(language_->Translate("Read"), "Read");
}

// Everything written to stderr while it lives.
class StderrCapture {
public:
    // Flushing first keeps earlier buffered output out of the capture. dup keeps the real stderr
    // so that Restore can put it back, and dup2 points descriptor 2 at the temporary file.
    StderrCapture() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        EXPECT_TRUE(file_.open());
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { Restore(); }
    // Restore runs first so everything written is flushed into the file. The file is then read
    // from its start.
    QString Text() {
        Restore();
        file_.seek(0);
        return QString::fromLocal8Bit(file_.readAll());
    }

private:
    // Setting saved_ to -1 makes a second call, such as the destructor after Text(), do nothing.
    void Restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// Little-endian, lowest byte first. For example, 7 gives the bytes 07 00 00 00.
QByteArray Int32(qint32 n) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return b;
}

// A length-prefixed string. For example, "English" becomes Int32(7) followed by the 7 bytes.
QByteArray String(const QByteArray& s) {
    return Int32(static_cast<qint32>(s.size())) + s;
}

// A text too long for the format still shows, cut; the user learns of it
// where a user looks (console and stderr), not in a debug stream only.
TEST_F(LanguageFixture, TextCutAt255BytesIsReportedOnStderrAndInTheConsole) {
    // Counts and length-prefixed strings describe one language and one entry "Long" whose text is
    // 300 bytes. The engine is expected to keep only the first 255.
    const QByteArray bytes =
        Int32(1) + String("English") + Int32(1) + String("Long") + String(QByteArray(300, 'a'));
    WriteBytes(bytes);
    // Logging is switched off on purpose. The cut warning must still reach the console, which the
    // size check of 1 proves.
    TDevLog::Instance().SetEnabled(false);
    TDevLog::Instance().Clear();
    StderrCapture err;
    const LanguageLoadResult result = language_->LoadLanguageFile();
    const QString said = err.Text();
    EXPECT_EQ(result.status, LanguageLoadStatus::Loaded);
    EXPECT_EQ(language_->Translate("Long"), QString(255, u'a'));
    EXPECT_TRUE(said.contains("longer than 255 bytes were cut")) << said.toStdString();
    EXPECT_TRUE(said.contains(DefaultLanguageFileName)) << said.toStdString();
    const QStringList console = TDevLog::Instance().Lines();
    ASSERT_EQ(console.size(), 1) << "kept although logging is off";
    EXPECT_TRUE(console[0].contains("longer than 255 bytes were cut"));
    EXPECT_TRUE(messages_.isEmpty()) << "no message box: the texts still show";
}

// %s takes the arguments in order and %% yields one %. A missing argument becomes empty and extra
// arguments are dropped. A trailing % and %d stay as written. CountPlaceholders counts only %s, so
// "%s of %s, 100%%" gives 2.
TEST(FormatText, PlaceholdersTakeArgumentsInOrder) {
    struct Case {
        QString pattern;
        QStringList args;
        QString expected;
    } cases[] = {
        {"The value %s is not valid for %s.",
         {"75", "Period"},
         "The value 75 is not valid for Period."},
        {"100%% sure: %s", {"yes"}, "100% sure: yes"},
        {"%s and %s", {"one"}, "one and "},
        {"no placeholder", {"dropped"}, "no placeholder"},
        {"ends with %", {}, "ends with %"},
        {"%d stays", {"x"}, "%d stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(FormatText(c.pattern, c.args), c.expected);
    }
    EXPECT_EQ(CountPlaceholders("%s of %s, 100%%"), 2);
}
