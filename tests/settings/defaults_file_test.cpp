/*
 * Covers the enciphered defaults catalogue: DES-ECB known answers, the NUL padding and end
 * trimming around EncipherDefaults and DecipherDefaults, the error that each kind of bad input
 * gives, and writing and loading .dfl files on disk. A text is padded with NUL bytes to whole
 * 8-byte blocks and enciphered with an 8-byte key. Deciphering gives back the text trimmed at both
 * ends. The BuiltDefaultsFile tests read the file the build produced. They check it against the
 * source ini and against the simulator's protocol list, so any edit to the shipped catalogue must
 * keep those key counts and code forms.
 */
#include "file_size_limit.h"
#include "settings/config_data_module.h"
#include "settings/defaults_file.h"
#include "settings/memory_tables.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace r52 {
namespace {

QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A file that fails to open fails the test with its path, but the test goes on and gets empty
    // bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The plain ini that the shipped catalogue is made from, and the enciphered file in the build
// output; both paths come from build-time macros.
const QString SourcePath =
    QStringLiteral(R52_TEST_DATA_DIR "/../../data/defaults/default_codes.ini");
const QString BuiltPath = QStringLiteral(R52_BIN_DIR "/Settings/defaults.dfl");

// Expected ciphertexts were computed once with an independent DES
// implementation (openssl enc -des-ecb -nopad).
TEST(DesEcb, KnownAnswers) {
    struct Case {
        const char* name;
        QByteArray key, plain, cipher;
    };
    // The third case is the 23-byte text of the next test plus one NUL to fill three blocks, so
    // its ciphertext also fixes the exact output of EncipherDefaults.
    const Case cases[] = {
        {"published vector", Hex("133457799BBCDFF1"), Hex("0123456789ABCDEF"),
         Hex("85E813540F0AB405")},
        {"defaults key", DefaultsKeyText, "ABCDEFGH", Hex("8d4faf704ffbffb5")},
        {"defaults key, three blocks", DefaultsKeyText,
         QByteArray("[x]\r\nkey=value\r\nab=1234\0", 24),
         Hex("eade1013d61cb4a6460fde821d2241374b591e6cc16f35a1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At this level nothing is padded or trimmed: decrypting must give back the plaintext byte
        // for byte, including the trailing NUL of the third case.
        const auto enc = DesEcbEncrypt(c.plain, c.key);
        ASSERT_TRUE(enc.ok());
        EXPECT_EQ(enc.bytes.toHex(), c.cipher.toHex());
        const auto dec = DesEcbDecrypt(c.cipher, c.key);
        ASSERT_TRUE(dec.ok());
        EXPECT_EQ(dec.bytes, c.plain);
    }
}

TEST(DefaultsFile, TwentyThreeBytesOccupyTwentyFourAndTrimBackToTheText) {
    const QByteArray text = "[x]\r\nkey=value\r\nab=1234";
    ASSERT_EQ(text.size(), 23);
    // 23 bytes is two whole blocks and 7 bytes, so one NUL pads the text to 24 bytes; the result
    // must equal the three-block known answer above.
    const auto file = EncipherDefaults(text);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.bytes, Hex("eade1013d61cb4a6460fde821d2241374b591e6cc16f35a1"));
    // Deciphering drops the padding NUL and gives back exactly the 23 bytes.
    const auto back = DecipherDefaults(file.bytes);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, text);
}

TEST(DefaultsFile, RoundTripTrimsOnlyTheEnds) {
    // 4000 bytes is 500 whole blocks, so it needs no padding either; the 0xE9 byte checks that a
    // non-ASCII Latin-1 byte still counts as text.
    const QByteArray cases[] = {
        "[a]\r\nk=v",              // 8 bytes: no padding
        "\r\n  [a]\r\nk=v\r\n\t ", // blanks and line ends at both ends go
        QByteArray(4000, 'x'),
        "[n]\r\nname=Caf\xe9",
    };
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.left(20).toStdString());
        const auto file = EncipherDefaults(text);
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(file.bytes.size() % 8, 0);
        // Padding never adds a whole block: the file is at most 7 bytes longer than the text.
        EXPECT_LT(file.bytes.size() - text.size(), 8);
        const auto back = DecipherDefaults(file.bytes);
        ASSERT_TRUE(back.ok());
        // The decoded result is the trimmed text: for the second case the leading "\r\n  " and the
        // trailing "\r\n\t " go, while the inner line ends stay.
        EXPECT_EQ(back.bytes, TrimCatalogueText(text));
    }
}

TEST(DefaultsFile, BadInputGivesAClearError) {
    // A valid enciphered file to corrupt below; left(7) leaves only part of a block, and one
    // appended byte leaves a stray byte after the last whole block.
    const QByteArray good = EncipherDefaults("[a]\r\nk=v\r\n").bytes;
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray key;
        TDefaultsError error;
    };
    // The key must be exactly 8 bytes, so 7 and 9 give BadKey, as does the weak key. A wrong key
    // or random blocks still decipher, but the result fails the text check, so they show up as
    // NotText.
    const Case cases[] = {
        {"empty", {}, DefaultsKeyText, TDefaultsError::Empty},
        {"not whole blocks", good.left(7), DefaultsKeyText, TDefaultsError::BadLength},
        {"one byte more", good + 'x', DefaultsKeyText, TDefaultsError::BadLength},
        {"short key", good, "Kq3vLw9", TDefaultsError::BadKey},
        {"long key", good, "Kq3vLw9bX", TDefaultsError::BadKey},
        {"weak key", good, Hex("0101010101010101"), TDefaultsError::BadKey},
        // "c" would differ from "b" in the parity bit only, which DES ignores.
        {"wrong key", good, "Kq3vLw9d", TDefaultsError::NotText},
        {"garbage", Hex("00112233445566778899aabbccddeeff"), DefaultsKeyText,
         TDefaultsError::NotText},
        {"too large", QByteArray(DefaultsMaxFileSize + 8, 'x'), DefaultsKeyText,
         TDefaultsError::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = DecipherDefaults(c.file, c.key);
        // Every failure returns no bytes at all, never partial text, and has a non-empty message
        // for the user.
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.bytes.isEmpty());
        EXPECT_FALSE(DefaultsErrorText(r.error).isEmpty());
    }
    EXPECT_EQ(EncipherDefaults("").error, TDefaultsError::Empty);
    // A NUL inside the text is refused when enciphering, since NUL bytes serve as padding.
    EXPECT_EQ(EncipherDefaults(QByteArray("a\0b", 3)).error, TDefaultsError::NotText);
}

TEST(DefaultsFile, LineEndsBecomeCrLf) {
    // LF, CRLF and a lone CR each become one CRLF, and two LFs in a row keep the empty line
    // between them.
    EXPECT_EQ(ToCrLfLines("a\nb\r\nc\rd\n\ne"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
}

TEST(DefaultsFile, WriteThenLoadFileIntoACatalogue) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Settings/defaults.dfl"));
    // The Settings subdirectory does not exist in the fresh temporary directory, so
    // WriteDefaultsFile must create it.
    ASSERT_EQ(WriteDefaultsFile(path, "[eventCodes_X]\r\nevent[test]=5\r\n"), TDefaultsError::None);
    TConfigDataModule c;
    EXPECT_EQ(c.LoadFile(path), TDefaultsError::None);
    // The section name is the prefix plus "X" and the key is "event[test]", which gives back the
    // "5" written above.
    EXPECT_EQ(c.DefaultEventCode(EventCodesPrefix, QStringLiteral("X"), QStringLiteral("test")),
              "5");

    // Loading with another key fails as NotText, and the catalogue loses the sections the earlier
    // load gave it.
    EXPECT_EQ(c.LoadFile(path, "otherKey"), TDefaultsError::NotText);
    EXPECT_TRUE(c.SectionNames().isEmpty()) << "a failed load leaves the catalogue empty";
    EXPECT_EQ(c.LoadFile(dir.filePath(QStringLiteral("missing.dfl"))), TDefaultsError::FileOpen);
}

TEST(DefaultsFile, FailedWriteKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.dfl"));
    ASSERT_EQ(WriteDefaultsFile(path, "[a]\r\nk=1"), TDefaultsError::None);
    const QByteArray before = ReadFile(path);
    // An empty text and a short key are both refused before the file is touched, so the old bytes
    // must survive both calls.
    EXPECT_EQ(WriteDefaultsFile(path, ""), TDefaultsError::Empty);
    EXPECT_EQ(WriteDefaultsFile(path, "[a]", "short"), TDefaultsError::BadKey);
    EXPECT_EQ(ReadFile(path), before);
}

TEST(DefaultsFile, WriteCutShortByTheDiskKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.dfl"));
    ASSERT_EQ(WriteDefaultsFile(path, "[a]\r\nk=1"), TDefaultsError::None);
    const QByteArray before = ReadFile(path);
    {
        // The limit object lives only inside this block, so the read-back and the directory
        // listing below run without it.
        test::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        // The 4000-byte text cannot be written under the 1024-byte limit, so the write fails with
        // FileWrite and the previous file must stay as it was.
        EXPECT_EQ(WriteDefaultsFile(path, "[b]\r\n" + QByteArray(4000, 'x')),
                  TDefaultsError::FileWrite);
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"defaults.dfl"})
        << "no temporary file is left behind";
}

TEST(BuiltDefaultsFile, DecodesToTheSourceText) {
    const auto built = ReadDefaultsFile(BuiltPath);
    ASSERT_TRUE(built.ok()) << DefaultsErrorText(built.error).toStdString();
    // The build output must decode to exactly the source after CRLF conversion and trimming, so an
    // edit to the ini shows up here until the build is run again.
    EXPECT_EQ(built.bytes, TrimCatalogueText(ToCrLfLines(ReadFile(SourcePath))));
}

// The stored text form of a code of the given kind.
QRegularExpression CodeForm(int kind, int digits) {
    // Contact-ID form: one of E, R or P, then groups of three, two and three hex digits split by
    // single blanks, all upper case, for example "E130 01 015".
    if (kind == 2)
        return QRegularExpression(QStringLiteral("^[ERP][0-9A-F]{3} [0-9A-F]{2} [0-9A-F]{3}$"));
    // The hex form needs exactly the protocol's digit count: with 4 digits "12AB" matches and
    // "12A" does not.
    if (kind == 3)
        return QRegularExpression(QStringLiteral("^[0-9A-F]{%1}$").arg(digits));
    // All other kinds take a decimal 0 to 255 without leading zeros: "7" and "255" match, while
    // "07" and "256" do not.
    return QRegularExpression(QStringLiteral("^([0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])$"));
}

void ExpectCodesOfForm(const TConfigDataModule& defaults, const QString& section,
                       const QRegularExpression& form) {
    for (const QString& key : defaults.KeyNames(section)) {
        const QString v = defaults.Value(section, key);
        // The no-restore marker is not a code in any form, so it is not checked against the
        // protocol's pattern.
        if (v == QLatin1String(NoRestoreCode))
            continue;
        EXPECT_TRUE(form.match(v).hasMatch()) << key.toStdString() << "=" << v.toStdString();
    }
}

// The simulator's device catalogue for model R52C, read as Latin-1 text; it supplies the protocol
// list and each protocol's code kind and digit count.
TConfigDataModule SimulatorR52C() {
    TConfigDataModule sim;
    sim.SetModel(QStringLiteral("R52C"));
    sim.LoadText(QString::fromLatin1(
        ReadFile(QStringLiteral(R52_TEST_DATA_DIR "/../../data/sim/catalogue.ini"))));
    return sim;
}

// The catalogue we ship must cover every protocol of the simulator's device
// catalogue, with codes in each protocol's text form.
TEST(BuiltDefaultsFile, CoversEveryProtocolOfTheSimulator) {
    const TConfigDataModule sim = SimulatorR52C();
    TConfigDataModule defaults;
    ASSERT_EQ(defaults.LoadFile(BuiltPath), TDefaultsError::None);
    const auto protocols = sim.ProtocolList();
    // The simulator lists six protocols, and each one needs an events section and an inputs
    // section in the defaults.
    ASSERT_EQ(protocols.size(), 6);
    for (const TProtocolEntry& p : protocols) {
        SCOPED_TRACE(p.name.toStdString());
        const QString events = EventCodesPrefix + p.name;
        const QString inputs = InputsPrefix + p.name;
        // Each events section holds 16 keys and each inputs section 10.
        EXPECT_EQ(defaults.KeyNames(events).size(), 16);
        EXPECT_EQ(defaults.KeyNames(inputs).size(), 10);
        for (const TEventInfo& e : EventList()) {
            const QString key = QString::fromLatin1(e.key);
            // Every event in EventList needs an event[] key, and its restore[] value must be the
            // no-restore marker exactly when the event has no restore code.
            EXPECT_TRUE(defaults.HasKey(events, QStringLiteral("event[") + key + u']')) << e.key;
            const QString restore = defaults.Value(events, QStringLiteral("restore[") + key + u']');
            EXPECT_EQ(restore == QLatin1String(NoRestoreCode), !e.hasRestore) << e.key;
        }
        // The expected text form comes from the simulator's kind and digit count for the
        // protocol's number, and it applies to both sections.
        const auto form = CodeForm(sim.ProtocolCodeKind(p.number), sim.ProtocolDigits(p.number));
        ExpectCodesOfForm(defaults, events, form);
        ExpectCodesOfForm(defaults, inputs, form);
    }
}

TEST(BuiltDefaultsFile, PeloAndPeloVekShareTheirDefaults) {
    TConfigDataModule defaults;
    ASSERT_EQ(defaults.LoadFile(BuiltPath), TDefaultsError::None);
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // PELO_VEK must repeat the PELO sections exactly, while the other pairs must differ; section
    // names are taken as written, punctuation included.
    const Case cases[] = {
        {"eventCodes_PELO", "eventCodes_PELO_VEK", true},
        {"inputs_PELO", "inputs_PELO_VEK", true},
        {"eventCodes_PELO", "eventCodes_VEK-3 NET", false},
        {"eventCodes_FASTLINK", "eventCodes_-----", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(defaults.SectionsEqual(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  c.equal);
    }
}

} // namespace
} // namespace r52
