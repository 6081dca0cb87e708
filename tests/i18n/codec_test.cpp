/*
 * Tests the Windows-1252 codec, the binary language-file reader and writer, and the tab-separated
 * text form of the same data. The binary layout, as built by Bytes, is a little-endian int32
 * language count, the length-prefixed language names, an int32 entry count, then for each entry
 * its key followed by one text per language. The reader is checked on every truncation, on corrupt
 * counts and lengths, on strings cut to 255 bytes and on zero bytes inside a string. The writer
 * must refuse anything the format cannot hold. The text table must round-trip, name bad lines by
 * number and report gaps, duplicates and placeholder mismatches.
 */
#include "i18n/language_file.h"
#include "i18n/language_table.h"
#include "i18n/win1252.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace r52;

namespace {

// Builds language-file bytes field by field, independent of the writer.
struct Bytes {
    QByteArray data;
    // Appends v as four little-endian bytes, the width and order the reader expects for counts and
    // lengths.
    Bytes& I32(int32_t v) {
        char le[4];
        qToLittleEndian(v, le);
        data.append(le, 4);
        return *this;
    }
    // A string is its int32 byte length followed by the raw bytes, with no terminator.
    Bytes& Str(QByteArrayView s) {
        I32(static_cast<int32_t>(s.size()));
        data.append(s.data(), s.size());
        return *this;
    }
};

// Two languages, two entries; the second text holds "ü" as byte FC.
QByteArray TinyFile() {
    // The layout is: language count 2, two names, entry count 2, then each key followed by its two
    // texts.
    return Bytes{}
        .I32(2)
        .Str("English")
        .Str("Deutsch")
        .I32(2)
        .Str("Read")
        .Str("Read")
        .Str("Lesen")
        .Str("Confirm")
        .Str("Confirm")
        .Str("Best\xE4tigen")
        .data;
}

// This is the parsed twin of TinyFile. The reader test and the writer test both compare against
// this pair, so the two must be changed together.
LanguageFile TinyParsed() {
    return {{"English", "Deutsch"},
            {{"Read", {"Read", "Lesen"}}, {"Confirm", {"Confirm", QStringLiteral("Bestätigen")}}}};
}

} // namespace

// Each of the 256 byte values must decode to exactly one character and encode back to the same
// byte, so no byte is lost or merged.
TEST(Windows1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeWindows1252(text), all);
}

// Each case is checked in both directions.
TEST(Windows1252, KnownCharactersMapToTheirBytes) {
    struct Case {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("äöüÄÖÜß"), "\xE4\xF6\xFC\xC4\xD6\xDC\xDF"},
        {QStringLiteral("€ „“ – …"), "\x80 \x84\x93 \x96 \x85"},
        {QStringLiteral("Größe: 5 W"), "Gr\xF6\xDF"
                                       "e: 5 W"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(EncodeWindows1252(c.text), c.bytes);
        EXPECT_EQ(DecodeWindows1252(c.bytes), c.text);
    }
}

// Encoding fails and reports through the out-parameter the character it could not map, here
// U+0141.
TEST(Windows1252, CharacterOutsideTheCodePageIsRefusedAndNamed) {
    QChar bad;
    EXPECT_FALSE(EncodeWindows1252(QStringLiteral("Łódź"), &bad));
    EXPECT_EQ(bad, QChar(0x0141));
}

// cutStrings is 0 because no string in the file is longer than the reader's limit.
TEST(LanguageFileRead, TinyFileGivesNamesKeysAndTexts) {
    const LanguageFileRead read = ReadLanguageFile(TinyFile());
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(*read.file, TinyParsed());
    EXPECT_EQ(read.cutStrings, 0);
}

// The writer's output is compared byte for byte with the hand-built file, so the writer and the
// reader are tested against an independent reference rather than against each other.
TEST(LanguageFileWrite, WritesTheSameBytesTheReaderTakes) {
    const LanguageFileWrite written = WriteLanguageFile(TinyParsed());
    ASSERT_TRUE(written.bytes) << written.error.toStdString();
    EXPECT_EQ(*written.bytes, TinyFile());
}

// Every proper prefix, from empty up to one byte short, lacks some field and must fail with a
// "damaged at byte" message. The full file itself is not included.
TEST(LanguageFileRead, EveryTruncationIsRejectedWithAReason) {
    const QByteArray full = TinyFile();
    for (qsizetype n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        const LanguageFileRead read = ReadLanguageFile(QByteArrayView(full).first(n));
        EXPECT_FALSE(read.file);
        EXPECT_TRUE(read.error.startsWith("Language file is damaged at byte"))
            << read.error.toStdString();
    }
}

// Each count or length is checked against the bytes actually present. A count of INT32_MAX with a
// single name, or a name length of 1000 with nothing after it, runs out of data and fails with an
// "ends inside" message. Negative values fail as negative.
TEST(LanguageFileRead, CorruptCountsAndLengthsAreRejected) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reasonPart;
    } cases[] = {
        {"negative language count", Bytes{}.I32(-1).data, "negative"},
        {"negative name length", Bytes{}.I32(1).I32(-7).data, "negative"},
        {"huge language count", Bytes{}.I32(INT32_MAX).Str("A").data, "ends inside"},
        {"name longer than the file", Bytes{}.I32(1).I32(1000).data, "ends inside the name"},
        {"huge entry count", Bytes{}.I32(1).Str("A").I32(INT32_MAX).Str("k").Str("t").data,
         "ends inside"},
        {"negative text length", Bytes{}.I32(1).Str("A").I32(1).Str("k").I32(INT32_MIN).data,
         "negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageFileRead read = ReadLanguageFile(c.bytes);
        EXPECT_FALSE(read.file);
        EXPECT_TRUE(read.error.contains(c.reasonPart)) << read.error.toStdString();
    }
}

// The 300-byte text keeps its first 255 characters and is counted as one cut. The remaining 45
// bytes are still skipped, so "Next" is read as the following key and not taken from the middle of
// the text.
TEST(LanguageFileRead, OverlongStringIsCutAndTheNextEntryStaysAligned) {
    const QByteArray longText(300, 'x');
    const QByteArray bytes = Bytes{}
                                 .I32(1)
                                 .Str("English")
                                 .I32(2)
                                 .Str("Long")
                                 .Str(longText)
                                 .Str("Next")
                                 .Str("after")
                                 .data;
    const LanguageFileRead read = ReadLanguageFile(bytes);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(read.cutStrings, 1);
    EXPECT_EQ(read.file->entries[0].texts[0], QString(255, u'x'));
    EXPECT_EQ(read.file->entries[1].key, "Next");
    EXPECT_EQ(read.file->entries[1].texts[0], "after");
}

// The key's length is 8, so all of "Key\0junk" is consumed, but the characters from the zero byte
// on are dropped. "Text" is therefore still aligned, and the bytes after the last entry are
// ignored.
TEST(LanguageFileRead, ZeroByteEndsAStringAndTrailingBytesAreIgnored) {
    const QByteArray bytes =
        Bytes{}.I32(1).Str("English").I32(1).Str(QByteArrayView("Key\0junk", 8)).Str("Text").data +
        "trailing";
    const LanguageFileRead read = ReadLanguageFile(bytes);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(read.file->entries[0].key, "Key");
    EXPECT_EQ(read.file->entries[0].texts[0], "Text");
}

// With no languages, each entry is a key with no texts, so the next field after a key is the next
// key.
TEST(LanguageFileRead, NoLanguagesStillReadsKeys) {
    const LanguageFileRead read = ReadLanguageFile(Bytes{}.I32(0).I32(1).Str("Read").data);
    ASSERT_TRUE(read.file);
    EXPECT_TRUE(read.file->languages.isEmpty());
    ASSERT_EQ(read.file->entries.size(), 1u);
    EXPECT_TRUE(read.file->entries[0].texts.isEmpty());
}

// Each case names what the writer checks: a string longer than 255 bytes, a character outside the
// code page, a zero character, which the reader would treat as the end of the string, and an entry
// with fewer texts than languages. A 255-byte string is still accepted.
TEST(LanguageFileWrite, StringsTheFormatCannotHoldAreRefused) {
    struct Case {
        const char* name;
        LanguageFile file;
        const char* reasonPart;
    } cases[] = {
        {"256 bytes", {{"E"}, {{"k", {QString(256, u'a')}}}}, "256 bytes long"},
        {"outside the code page", {{"E"}, {{"k", {QStringLiteral("Łódź")}}}}, "U+0141"},
        {"zero character", {{"E"}, {{"k", {QString(QChar(0))}}}}, "zero character"},
        {"missing text", {{"E", "D"}, {{"k", {"only one"}}}}, "1 texts for 2 languages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageFileWrite written = WriteLanguageFile(c.file);
        EXPECT_FALSE(written.bytes);
        EXPECT_TRUE(written.error.contains(c.reasonPart)) << written.error.toStdString();
    }
    EXPECT_TRUE(WriteLanguageFile({{"E"}, {{"k", {QString(255, u'a')}}}}).bytes);
}

// The text form starts with a "key" header followed by the language names. Newlines, tabs and
// backslashes in values must survive escaping, including a literal backslash-n. A key beginning
// with # and texts that are a space or empty must also come back unchanged.
TEST(LanguageTable, TextFormRoundTripsWithEscapes) {
    const LanguageFile file{{"English", "Deutsch"},
                            {{"ConfirmReset", {"Reset?\nAll settings are lost.", "Zurücksetzen?"}},
                             {"Path", {"C:\\dir\tx", "a\\nb"}},
                             {"#not a comment", {" ", ""}}}};
    const QString text = FormatLanguageTable(file);
    EXPECT_TRUE(text.startsWith("key\tEnglish\tDeutsch\n"));
    const LanguageTableRead read = ParseLanguageTable(text);
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(*read.file, file);
}

// CRLF line ends, blank lines and lines starting with # are skipped before and after the header.
TEST(LanguageTable, CommentsBlankLinesAndCrLfAreSkipped) {
    const LanguageTableRead read =
        ParseLanguageTable(u"# languages\r\n\r\nkey\tEnglish\r\n# main window\r\nRead\tRead\r\n");
    ASSERT_TRUE(read.file) << read.error.toStdString();
    EXPECT_EQ(*read.file, (LanguageFile{{"English"}, {{"Read", {"Read"}}}}));
}

TEST(LanguageTable, MalformedLinesAreNamedByNumber) {
    struct Case {
        QString text;
        const char* errorPart;
    } cases[] = {
        {"", "no header"},
        {"name\tEnglish\n", "line 1: the header must be"},
        {"key\tEnglish\tDeutsch\nRead\tRead\n", "line 2: 2 fields where the header has 3"},
        {"key\tEnglish\n\nRead\tbad\\q\n", "line 3: a backslash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const LanguageTableRead read = ParseLanguageTable(c.text);
        EXPECT_FALSE(read.file);
        EXPECT_TRUE(read.error.contains(c.errorPart)) << read.error.toStdString();
    }
}

// Exactly three problems are expected. The Deutsch text of "Read" is only a space and counts as
// missing. "read" differs from "Read" only in case and is reported as given twice. The Deutsch
// text of ValueNotValid has one %s where the English text has two.
TEST(LanguageTable, CheckFindsGapsDuplicatesAndPlaceholderMismatches) {
    const LanguageFile file{{"English", "Deutsch"},
                            {{"Read", {"Read", " "}},
                             {"read", {"Read", "Lesen"}},
                             {"ValueNotValid", {"%s is not valid for %s.", "%s ist ungültig."}}}};
    const QStringList problems = CheckLanguageTable(file);
    EXPECT_EQ(problems.size(), 3) << problems.join('\n').toStdString();
    EXPECT_TRUE(problems.join('\n').contains("\"Read\" has no Deutsch text"));
    EXPECT_TRUE(problems.join('\n').contains("\"read\" is given twice"));
    EXPECT_TRUE(problems.join('\n').contains("Deutsch text of \"ValueNotValid\""));
}
