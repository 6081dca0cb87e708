/*
 * Tests TConfigDataModule: reading INI-like text (names that ignore case, first occurrence wins,
 * several line-ending styles, stopping at the first NUL), choosing the device section from the
 * model and version, replacing and appending text, and the typed queries over the device and
 * protocol sections with their strict number rules. A holder is built by setting the model and
 * version and then loading text. SetModel, SetVersion, loading and ReplaceWithDeviceSection choose
 * the device section again, and AppendText keeps the current choice. Several tests read the
 * simulator catalogue from the data directory.
 */
#include "settings/config_data_module.h"

#include <QFile>
#include <gtest/gtest.h>

namespace r52 {

// These overloads let gtest print entries in failure messages; they sit in namespace r52 so that
// argument-dependent lookup finds them.
void PrintTo(const TProtocolEntry& e, std::ostream* os) {
    *os << "{" << e.name.toStdString() << ", " << e.number << "}";
}
void PrintTo(const TPanelEntry& e, std::ostream* os) {
    *os << "{" << e.name.toStdString() << ", " << e.number << "}";
}
void PrintTo(const TValueItem& e, std::ostream* os) {
    *os << "{" << e.text.toStdString() << ", " << e.value << "}";
}

namespace {

// A missing file fails the test but goes on with empty text; the bytes are decoded as Latin-1.
QString SimCatalogue() {
    QFile file(QStringLiteral(R52_TEST_DATA_DIR "/../../data/sim/catalogue.ini"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromLatin1(file.readAll());
}

// A device holder as the tool builds it: model and version, then the text.
TConfigDataModule Device(const QString& model, const QString& version, const QString& text) {
    TConfigDataModule c;
    c.SetModel(model);
    c.SetVersion(version);
    c.LoadText(text);
    return c;
}

TEST(IniText, NamesIgnoreCaseAndKeepDocumentOrder) {
    TConfigDataModule c;
    c.LoadText(QStringLiteral("[Zeta]\nB=2\na=1\n[alpha]\nx=9\n"));
    // Section names keep their spelling and document order, while lookups like "ZETA" or "b"
    // ignore case.
    EXPECT_EQ(c.SectionNames(), (QStringList{"Zeta", "alpha"}));
    EXPECT_EQ(c.KeyNames(QStringLiteral("ZETA")), (QStringList{"B", "a"}));
    EXPECT_EQ(c.Value(QStringLiteral("zeta"), QStringLiteral("b")), "2");
    EXPECT_EQ(c.Value(QStringLiteral("ALPHA"), QStringLiteral("X")), "9");
    EXPECT_TRUE(c.HasKey(QStringLiteral("Alpha"), QStringLiteral("x")));
    EXPECT_FALSE(c.HasKey(QStringLiteral("Alpha"), QStringLiteral("y")));
}

TEST(IniText, LineRulesGiveTheSameDocument) {
    struct Case {
        const char* name;
        const char* text;
    };
    // Every variant must give the same document: CR, LF and CRLF all end lines, ';' and '#' lines
    // are comments, blanks around names and values are trimmed, and lines before any section,
    // lines without '=' and lines with an empty key are dropped.
    const Case cases[] = {
        {"LF", "[s]\nk=v\nn=1\n"},
        {"CRLF", "[s]\r\nk=v\r\nn=1\r\n"},
        {"CR only", "[s]\rk=v\rn=1"},
        {"comments and blanks", "; head\n# other\n\n[s]\n  ; inside\nk=v\n\n#x=2\nn=1\n"},
        {"blanks around names and values", "  [ s ]  \n k = v \nn=1"},
        {"lines before a section and lines without '='", "k=lost\n[s]\nnoise\nk=v\nn=1\n=x\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TConfigDataModule m;
        m.LoadText(QString::fromLatin1(c.text));
        // Text() writes the document back with CRLF after each line.
        EXPECT_EQ(m.Text(), "[s]\r\nk=v\r\nn=1\r\n");
    }
}

TEST(IniText, RepeatedSectionsAndKeysFirstWins) {
    TConfigDataModule c;
    // The later "[A]" continues section "a" instead of starting a new one, "K=2" loses to the
    // earlier "k=1", and the new key "m" is added.
    c.LoadText(QStringLiteral("[a]\nk=1\nK=2\n[b]\nz=0\n[A]\nk=3\nm=4\n"));
    EXPECT_EQ(c.SectionNames(), (QStringList{"a", "b"}));
    EXPECT_EQ(c.Value(QStringLiteral("a"), QStringLiteral("k")), "1");
    EXPECT_EQ(c.Value(QStringLiteral("a"), QStringLiteral("m")), "4") << "repeat continues a";
    EXPECT_EQ(c.KeyNames(QStringLiteral("a")), (QStringList{"k", "m"}));
}

TEST(IniText, ValueKeepsEqualsSignsAndSemicolons) {
    TConfigDataModule c;
    c.LoadText(QStringLiteral("[s]\nk=a=b;c\n"));
    // Only the first '=' splits key from value, and a ';' inside a value does not start a comment.
    EXPECT_EQ(c.Value(QStringLiteral("s"), QStringLiteral("k")), "a=b;c");
}

TEST(IniText, TextIsTakenUpToTheFirstNul) {
    TConfigDataModule c;
    c.LoadText(QStringLiteral("[s]\nx=1\n") + QChar(u'\0') + QStringLiteral("\ny=2\n"));
    // The key after the NUL is never read.
    EXPECT_EQ(c.KeyNames(QStringLiteral("s")), QStringList{"x"});
}

TEST(IniText, HostileTextNeitherCrashesNorHangs) {
    // Long runs of brackets, a line of only '=', 50000 keys, line ends alone, and 40000 empty
    // sections.
    const QString cases[] = {
        QString(200000, u'['),
        QString(200000, u']'),
        QStringLiteral("[").repeated(1000) + QStringLiteral("]").repeated(1000),
        QStringLiteral("[s]\n") + QString(100000, u'=') + u'\n',
        QStringLiteral("[s]\n") + QStringLiteral("k=v\n").repeated(50000),
        QStringLiteral("\r\r\n\n\r").repeated(20000),
        QStringLiteral("[a]\n[b]\n").repeated(20000),
    };
    for (const QString& text : cases) {
        TConfigDataModule c;
        c.LoadText(text);
        c.AppendText(QStringLiteral("[z]\nq=1"));
        // After each hostile load, appending must still give a findable section, so the module
        // stays usable.
        EXPECT_EQ(c.Value(QStringLiteral("z"), QStringLiteral("q")), "1");
    }
}

TEST(DeviceSection, ModelVersionThenModelThenUnknown) {
    const QString text = QStringLiteral("[R52C]\ninC=3\n[R52C_V2]\ninC=4\n");
    struct Case {
        const char* model;
        const char* version;
        const char* section;
        int inputs;
    };
    // "<model>_<version>" wins when present, then the bare model, then no section; matching
    // ignores case, the returned name keeps the document's spelling, and an empty model chooses
    // nothing.
    const Case cases[] = {
        {"R52C", "V2", "R52C_V2", 4}, {"r52c", "v2", "R52C_V2", 4}, {"R52C", "V9", "R52C", 3},
        {"R52C", "", "R52C", 3},      {"R99", "V2", "", 0},         {"", "V2", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.version);
        const auto m = Device(QString::fromLatin1(c.model), QString::fromLatin1(c.version), text);
        EXPECT_EQ(m.DeviceSection(), QString::fromLatin1(c.section));
        EXPECT_EQ(m.DeviceKnown(), *c.section != '\0');
        // With no device section the input count reads 0.
        EXPECT_EQ(m.InputCount(), c.inputs);
    }
}

TEST(DeviceSection, UnknownDeviceGivesEveryDefault) {
    // With no device section every query gives its default: empty lists, frequency -1, input count
    // 0, code kind 1, account high 0 and an empty name.
    const auto m = Device(QStringLiteral("NOPE"), QStringLiteral("V1"), SimCatalogue());
    EXPECT_TRUE(m.PanelList().isEmpty());
    EXPECT_TRUE(m.ProtocolList().isEmpty());
    EXPECT_EQ(m.FrequencyLow(), -1);
    EXPECT_EQ(m.FrequencyHigh(), -1);
    EXPECT_EQ(m.InputCount(), 0);
    EXPECT_EQ(m.ProtocolCodeKind(2), 1);
    EXPECT_EQ(m.AccountIdHigh(1), 0);
    EXPECT_TRUE(m.Systems(1).isEmpty());
    EXPECT_EQ(m.ProtocolName(1), "");
}

TEST(DeviceSection, SetModelAndSetVersionChooseAgain) {
    TConfigDataModule m;
    m.LoadText(SimCatalogue());
    EXPECT_FALSE(m.DeviceKnown());
    // Setting the model alone chooses the bare section; setting the version then moves to the
    // versioned one, and values come from it.
    m.SetModel(QStringLiteral("R52C"));
    EXPECT_EQ(m.DeviceSection(), "R52C");
    m.SetVersion(QStringLiteral("V150512"));
    EXPECT_EQ(m.DeviceSection(), "R52C_V150512");
    EXPECT_EQ(m.FrequencyLow(), 433100000);
}

TEST(ReplaceWithDeviceSection, HoldsOnlyTheDeviceSectionUnderTheModelWord) {
    TConfigDataModule m;
    m.SetModel(QStringLiteral("R52"));
    m.SetVersion(QStringLiteral("V150512"));
    m.LoadText(SimCatalogue());
    // The 22 bytes include a NUL, so "junk=1" after it is not read; the one new section is named
    // by the model word alone, although a version is set.
    m.ReplaceWithDeviceSection(QByteArray("prt=0,2\r\ninC=2\0junk=1", 22));
    EXPECT_EQ(m.SectionNames(), QStringList{"R52"});
    EXPECT_EQ(m.DeviceSection(), "R52");
    EXPECT_EQ(m.InputCount(), 2);
    EXPECT_FALSE(m.HasKey(QStringLiteral("R52"), QStringLiteral("junk")));
    // The prt list still names 0 and 2, but the prt sections went with the old document, so no
    // protocol is found.
    EXPECT_TRUE(m.ProtocolList().isEmpty()) << "protocols return with the profile text";
}

TEST(ReplaceWithDeviceSection, OddModelWordCannotBendTheDocument) {
    TConfigDataModule m;
    // A model word holding brackets and a line break becomes one section name as it stands.
    m.SetModel(QStringLiteral("A]\n[B"));
    m.ReplaceWithDeviceSection(QStringLiteral("inC=4"));
    EXPECT_EQ(m.SectionNames(), QStringList{"A]\n[B"});
    EXPECT_EQ(m.InputCount(), 4);
    // The appended text adds its own section after the device section, and the device section
    // keeps its value.
    m.AppendText(QStringLiteral("[prt1]\nn=X"));
    EXPECT_EQ(m.SectionNames(), (QStringList{"A]\n[B", "prt1"})) << "nor can the profile text";
    EXPECT_EQ(m.InputCount(), 4);
}

TEST(AppendText, AddsSectionsAfterTheDocumentAndStopsAtNul) {
    TConfigDataModule m;
    m.SetModel(QStringLiteral("R52C"));
    m.ReplaceWithDeviceSection(QStringLiteral("prt=0,1\ninC=5"));
    // The 47 bytes include a NUL, so "[prt9]" after it is never added; CRLF in the appended text
    // is read like LF.
    m.AppendText(QByteArray("[prt0]\nn=-----\n[prt1]\nn=FASTLINK\r\nx=1\0[prt9]\nn=X", 47));
    EXPECT_EQ(m.SectionNames(), (QStringList{"R52C", "prt0", "prt1"}));
    EXPECT_EQ(m.Value(QStringLiteral("prt1"), QStringLiteral("x")), "1");
    // Protocol numbers come from the device's prt list, 0 and 1, and names from the "n" key of
    // each prt section.
    EXPECT_EQ(m.ProtocolList(), (QList<TProtocolEntry>{{QStringLiteral("-----"), 0},
                                                       {QStringLiteral("FASTLINK"), 1}}));
}

TEST(AppendText, ProfileLinesDoNotOverrideTheDeviceRecordSection) {
    TConfigDataModule m;
    m.SetModel(QStringLiteral("R52C"));
    m.ReplaceWithDeviceSection(QStringLiteral("inC=2"));
    // The appended lines continue the existing R52C section: "inC" is already there and keeps 2,
    // while "rFF" is new and is added.
    m.AppendText(QStringLiteral("[R52C]\ninC=5\nrFF=7\n"));
    EXPECT_EQ(m.InputCount(), 2);
    EXPECT_EQ(m.FrequencyLow(), 7) << "new keys of a repeated section are added";
}

// The profile text brings the section that model and version would choose;
// the device section stays the one the information record chose until the
// model, the version or the record changes.
TEST(AppendText, KeepsTheDeviceSectionTheRecordChose) {
    TConfigDataModule m;
    m.SetModel(QStringLiteral("R52C"));
    m.SetVersion(QStringLiteral("V2"));
    // No R52C_V2 section exists yet, so the choice falls back to R52C.
    m.ReplaceWithDeviceSection(QStringLiteral("inC=3"));
    m.AppendText(QStringLiteral("[R52C_V2]\ninC=9\n"));
    EXPECT_EQ(m.DeviceSection(), "R52C");
    EXPECT_EQ(m.InputCount(), 3);
    // Setting the same version again reruns the choice, which now finds the appended R52C_V2.
    m.SetVersion(QStringLiteral("V2"));
    EXPECT_EQ(m.DeviceSection(), "R52C_V2") << "a new choice finds the appended section";
    EXPECT_EQ(m.InputCount(), 9);
}

TEST(Queries, SimulatorCatalogueForTheR52C) {
    const auto m = Device(QStringLiteral("R52C"), QStringLiteral("V120927"), SimCatalogue());
    EXPECT_EQ(m.ProtocolList(), (QList<TProtocolEntry>{{"-----", 0},
                                                       {"FASTLINK", 1},
                                                       {"CIDNET", 2},
                                                       {"PELO", 3},
                                                       {"VEK-3 NET", 4},
                                                       {"PELO_VEK", 5}}))
        << "the first entry is here; leaving it out of the combos is the page's job";
    EXPECT_EQ(m.PanelList(), (QList<TPanelEntry>{{"Generic panel", 1},
                                                 {"Panel with keypad bus", 2},
                                                 {"Panel with serial output", 3},
                                                 {"Wireless hub", 16}}));
    EXPECT_EQ(m.FrequencyLow(), 433050000);
    EXPECT_EQ(m.FrequencyHigh(), 434775000);
    EXPECT_EQ(m.InputCount(), 5);
}

TEST(Queries, ProtocolListFollowsTheDevicesPrtList) {
    const auto r52 = Device(QStringLiteral("R52"), {}, SimCatalogue());
    QList<int> numbers;
    for (const auto& p : r52.ProtocolList())
        numbers << p.number;
    // The R52 device section lists protocols 0 to 3.
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2, 3}));

    // In "3, 1,x,01" the items are trimmed, and "x" and "01" are not canonical numbers; "PRT3"
    // matches although its case differs, and prt2 is not listed.
    const auto odd = Device(QStringLiteral("D"), {},
                            QStringLiteral("[D]\nprt=3, 1,x,01\n[prt1]\nn=one\n[prtx]\nn=bad\n"
                                           "[PRT3]\nn=three\n[prt2]\nn=two\n[prt01]\nn=z\n"));
    EXPECT_EQ(odd.ProtocolList(), (QList<TProtocolEntry>{{"one", 1}, {"three", 3}}))
        << "document order; names not \"prt\" + a canonical listed number skipped";
}

TEST(Queries, ProtocolKeysOfTheSimulatorCatalogue) {
    const auto m = Device(QStringLiteral("R52C"), {}, SimCatalogue());
    struct Case {
        int protocol;
        int kind, digits;
        TRadix radix;
        qint64 low, high;
        bool hex;
        std::optional<int> rr, tr, er;
    };
    // Protocol 7 is not in the catalogue, so it gets the defaults and no repetitions.
    const Case cases[] = {
        {0, 1, 0, TRadix::Dec, 0, 0, false, std::nullopt, std::nullopt, std::nullopt},
        {1, 1, 0, TRadix::Dec, 1, 9999, true, 3, 2, 1},
        {2, 2, 0, TRadix::Hex, 0, 0xFFFF, false, 2, 1, 2},
        {3, 3, 4, TRadix::Oct, 1, 4095, false, 4, 2, 3},
        {4, 3, 6, TRadix::Hex, 0, 0xFFFFFF, false, 1, 1, 1},
        {5, 3, 4, TRadix::Oct, 1, 511, false, 5, 3, 2},
        {7, 1, 0, TRadix::Dec, 0, 0, false, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        EXPECT_EQ(m.ProtocolCodeKind(c.protocol), c.kind);
        EXPECT_EQ(m.ProtocolDigits(c.protocol), c.digits);
        EXPECT_EQ(m.ProtocolRadix(c.protocol), c.radix);
        EXPECT_EQ(m.AccountIdLow(c.protocol), c.low);
        EXPECT_EQ(m.AccountIdHigh(c.protocol), c.high);
        EXPECT_EQ(m.HexSwitchOffered(c.protocol), c.hex);
        EXPECT_EQ(m.EventRepetitions(c.protocol), c.rr);
        EXPECT_EQ(m.TestRepetitions(c.protocol), c.tr);
        EXPECT_EQ(m.CodeRepetitions(c.protocol), c.er);
    }
}

// One protocol section per row: the "ev", "aIF", "aIT" and "hd" values as
// written, and what the queries make of them.
TEST(Queries, KindRadixAndRangeRules) {
    struct Case {
        const char* keys;
        int kind, digits;
        TRadix radix;
        qint64 low, high;
        bool hex;
    };
    // The digits after "ev=3:" count only for kind 3, and only up to 12; "ev=9" is no known kind
    // and reads as 1. The radix comes from aIF's last letter (d, h or o), and aIT is read in that
    // radix, so "20d" after "1h" gives 0x20. A failed aIT leaves high at 0 and keeps low. Any
    // nonzero integer in "hd" offers the hex switch.
    const Case cases[] = {
        {"", 1, 0, TRadix::Dec, 0, 0, false},
        {"ev=2\naIF=10d\naIT=99d", 2, 0, TRadix::Dec, 10, 99, false},
        {"ev=3:12\naIF=ah\naIT=ffh", 3, 12, TRadix::Hex, 10, 255, false},
        {"ev=3\naIF=7o\naIT=10o", 3, 0, TRadix::Oct, 7, 8, false},
        {"ev=x\naIF=5\naIT=99", 1, 0, TRadix::Dec, 0, 9, false}, // last char always dropped
        {"ev=9:4\naIF=12x\naIT=34x", 1, 0, TRadix::Dec, 12, 34, false},
        {"ev=2:4\naIF=1h\naIT=20d", 2, 0, TRadix::Hex, 1, 0x20, false}, // aIT in aIF's radix
        {"aIF=1H\naIT=FFH", 1, 0, TRadix::Dec, 1, 0, false}, // radix letters are lowercase
        {"hd=1", 1, 0, TRadix::Dec, 0, 0, true},
        {"hd=-2", 1, 0, TRadix::Dec, 0, 0, true},
        {"hd=0", 1, 0, TRadix::Dec, 0, 0, false},
        {"hd=yes", 1, 0, TRadix::Dec, 0, 0, false},
        {"aIT=zzd", 1, 0, TRadix::Dec, 0, 0, false},
        {"aIF=1o\naIT=78o", 1, 0, TRadix::Oct, 1, 0, false},        // 8 is no octal digit
        {"aIF=0h\naIT=100000000h", 1, 0, TRadix::Hex, 0, 0, false}, // above 32 bits
        {"aIF=0d\naIT=99999999999999999999999999d", 1, 0, TRadix::Dec, 0, 0, false},
        {"aIF=-1d\naIT=+5d", 1, 0, TRadix::Dec, 0, 0, false},
        {"aIF=d\naIT=d", 1, 0, TRadix::Dec, 0, 0, false},
        {"ev=3:13", 3, 0, TRadix::Dec, 0, 0, false}, // a code holds at most 12 digits
        {"ev=3:-1", 3, 0, TRadix::Dec, 0, 0, false},
        {"ev=3:", 3, 0, TRadix::Dec, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto m = Device(QStringLiteral("D"), {},
                              QStringLiteral("[D]\nprt=1\n[prt1]\n") + QString::fromLatin1(c.keys));
        EXPECT_EQ(m.ProtocolCodeKind(1), c.kind);
        EXPECT_EQ(m.ProtocolDigits(1), c.digits);
        EXPECT_EQ(m.ProtocolRadix(1), c.radix);
        EXPECT_EQ(m.AccountIdLow(1), c.low);
        EXPECT_EQ(m.AccountIdHigh(1), c.high);
        EXPECT_EQ(m.HexSwitchOffered(1), c.hex);
    }
}

TEST(Queries, HexListsKeepTheTextAndReadTheValue) {
    struct Case {
        const char* list;
        QList<TValueItem> items;
    };
    // Items are trimmed and read as hex even without a prefix ("10" is 16), and the display text
    // keeps each trimmed item as written. An upper-case "0X", a sign, empty items and values above
    // 32 bits are dropped.
    const Case cases[] = {
        {"1,2,A", {{"1", 1}, {"2", 2}, {"A", 10}}},
        {"0x1,0x2,0xA", {{"0x1", 1}, {"0x2", 2}, {"0xA", 10}}},
        {"10, 0x10 ,ff", {{"10", 16}, {"0x10", 16}, {"ff", 255}}},
        {"0x,,G,0x0x5,-1,0X3", {{"0x0x5", 5}}}, // malformed items are left out
        {"FFFFFFFF,100000000", {{"FFFFFFFF", 0xFFFFFFFFLL}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        const QString list = QString::fromLatin1(c.list);
        const auto m =
            Device(QStringLiteral("D"), {},
                   QStringLiteral("[D]\n[prt4]\nsys=") + list + QStringLiteral("\ngrp=") + list +
                       QStringLiteral("\npnL=") + list);
        EXPECT_EQ(m.Systems(4), c.items);
        EXPECT_EQ(m.Subgroups(4), c.items);
        EXPECT_EQ(m.Panels(4), c.items);
        // ValueList reads the same key directly, with section and key names in any case.
        EXPECT_EQ(m.ValueList(QStringLiteral("PRT4"), QStringLiteral("SYS")), c.items);
    }
}

TEST(Queries, DeviceNumbersAreStrictDecimal) {
    struct Case {
        const char* keys;
        qint64 low, high;
        int inputs;
        QList<int> panels;
    };
    // Frequencies above the 32-bit unsigned range and non-numbers give -1, input counts outside
    // 0–255 give 0, blanks around a value are trimmed, and panel items that are not decimal
    // ("0x1", "a", empty) are skipped.
    const Case cases[] = {
        {"rFF=1\nrFT=2\ninC=3\npnL=1,16", 1, 2, 3, {1, 16}},
        {"rFF=x\nrFT=-5\ninC=-3\npnL=0x1,a,,2", -1, -1, 0, {2}},
        {"rFF=4294967296\nrFT=123456789012345678901\ninC=256", -1, -1, 0, {}},
        {"inC=255", -1, -1, 255, {}},
        {"inC= 4 ", -1, -1, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto m =
            Device(QStringLiteral("D"), {}, QStringLiteral("[D]\n") + QString::fromLatin1(c.keys));
        EXPECT_EQ(m.FrequencyLow(), c.low);
        EXPECT_EQ(m.FrequencyHigh(), c.high);
        EXPECT_EQ(m.InputCount(), c.inputs);
        QList<int> panels;
        for (const auto& p : m.PanelList())
            panels << p.number;
        EXPECT_EQ(panels, c.panels);
    }
}

TEST(Queries, PanelNamesComeFromSpaByNumber) {
    const auto m =
        Device(QStringLiteral("D"), {}, QStringLiteral("[D]\npnL=01,2,3\n[sPa]\n1=One\n3=Three\n"));
    // "01" names panel 1, so its name is read from key "1"; a panel with no name in sPa gets an
    // empty name.
    EXPECT_EQ(m.PanelList(), (QList<TPanelEntry>{{"One", 1}, {"", 2}, {"Three", 3}}));
}

TEST(Queries, RepetitionsAreOnlyTheItemsOneToEight) {
    struct Case {
        const char* value;
        std::optional<int> expected;
    };
    // Only a single digit from 1 to 8 counts; "08" is rejected although its value is 8.
    const Case cases[] = {{"1", 1},
                          {"8", 8},
                          {"0", std::nullopt},
                          {"9", std::nullopt},
                          {"08", std::nullopt},
                          {"x", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto m = Device(QStringLiteral("D"), {},
                              QStringLiteral("[D]\n[prt1]\nrr=") + QString::fromLatin1(c.value));
        EXPECT_EQ(m.EventRepetitions(1), c.expected);
        // ProtocolText returns the raw value even when the repetition query rejects it.
        EXPECT_EQ(m.ProtocolText(1, QStringLiteral("rr")), QString::fromLatin1(c.value));
    }
}

TEST(CodeKinds, StartAsKindOneAndKeepPerNetwork) {
    TConfigDataModule m;
    // Before any choice, each network has code kind 1 and 0 digits.
    EXPECT_EQ(m.CodeKind(1), 1);
    EXPECT_EQ(m.Digits(2), 0);
    m.SetCodeKind(2, 3, 6);
    // A call for a network that does not exist changes nothing.
    m.SetCodeKind(3, 2, 9); // no such network
    EXPECT_EQ(m.CodeKind(1), 1);
    EXPECT_EQ(m.CodeKind(2), 3);
    EXPECT_EQ(m.Digits(2), 6);
    m.LoadText(QStringLiteral("[x]"));
    EXPECT_EQ(m.CodeKind(2), 3) << "content changes leave the kinds to the protocol choice";
}

TEST(DefaultCodes, MissingKeyReadsZeroAndNoDeviceIsNeeded) {
    TConfigDataModule m;
    // Section names join the prefix and the protocol name; keys are event[...] and restore[...],
    // and both match in any case.
    m.LoadText(QStringLiteral("[eventCodes_PELO]\nevent[test]=0A00\nrestore[test]=-\n"
                              "[inputs_PELO]\nEVENT[1]=1101\n"));
    EXPECT_EQ(m.DefaultEventCode(EventCodesPrefix, QStringLiteral("PELO"), QStringLiteral("test")),
              "0A00");
    EXPECT_EQ(
        m.DefaultRestoreCode(EventCodesPrefix, QStringLiteral("PELO"), QStringLiteral("test")),
        "-");
    EXPECT_EQ(m.DefaultEventCode(InputsPrefix, QStringLiteral("pelo"), QStringLiteral("1")),
              "1101");
    // A missing restore key, like a missing section, reads as "0".
    EXPECT_EQ(m.DefaultRestoreCode(InputsPrefix, QStringLiteral("PELO"), QStringLiteral("1")), "0");
    EXPECT_EQ(
        m.DefaultEventCode(EventCodesPrefix, QStringLiteral("NONE"), QStringLiteral("errorCode")),
        "0");
}

TEST(DefaultCodes, SectionsEqualRule) {
    TConfigDataModule m;
    m.LoadText(QStringLiteral("[one]\nk=1\n"
                              "[oneSame]\nK=1\n"
                              "[oneOther]\nk=2\n"
                              "[oneRenamed]\nj=1\n"
                              "[two]\nk=1\nm=2\n"
                              "[twoSwapped]\nm=2\nk=1\n"
                              "[empty]\n"
                              "[empty2]\n"));
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Two missing sections are equal, but a missing section never equals a present one, even an
    // empty one; present sections are equal when their keys and values match, whatever the key
    // order or key case.
    const Case cases[] = {
        {"missing", "gone", true}, {"one", "missing", false},   {"missing", "one", false},
        {"one", "oneSame", true},  {"one", "oneOther", false},  {"one", "oneRenamed", false},
        {"one", "two", false},     {"two", "one", false},       {"two", "twoSwapped", true},
        {"empty", "empty2", true}, {"empty", "missing", false}, {"one", "ONE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(m.SectionsEqual(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.equal);
    }
}

TEST(ParseCatalogueNumber, StrictDigitsWithinTheLimit) {
    struct Case {
        const char* text;
        int base;
        qint64 max;
        std::optional<qint64> expected;
    };
    // Only digits of the base count: no sign, no blanks, no empty text. Hex letters may be in
    // either case, the result must not exceed max, and a value past the qint64 range is rejected
    // rather than wrapped.
    const Case cases[] = {
        {"0", 10, 9, 0},
        {"9", 10, 9, 9},
        {"9", 10, 8, std::nullopt}, // a single digit above the limit
        {"F", 16, 9, std::nullopt},
        {"10", 10, 9, std::nullopt},
        {"fF", 16, 255, 255},
        {"100", 16, 255, std::nullopt},
        {"777", 8, 1000, 511},
        {"8", 8, 1000, std::nullopt},
        {"", 10, 9, std::nullopt},
        {" 1", 10, 9, std::nullopt},
        {"+1", 10, 9, std::nullopt},
        {"9223372036854775807", 10, std::numeric_limits<qint64>::max(),
         std::numeric_limits<qint64>::max()},
        {"9223372036854775808", 10, std::numeric_limits<qint64>::max(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseCatalogueNumber(QString::fromLatin1(c.text), c.base, c.max), c.expected);
    }
}

} // namespace
} // namespace r52
