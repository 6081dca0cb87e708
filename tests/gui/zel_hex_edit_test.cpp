// The numeric edit control as a real widget: typed keys, pasted text, modes
// and range.
#include "ui/reporting/zel_hex_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace r52 {
namespace {

// Pairs an edit with a log of every OnValueNotValid raise, recording the value and text the sender
// holds at that moment, so tests can see what a handler sees before any clamping.
struct Watched {
    TZelHexEdit edit;
    std::vector<std::pair<int, QString>> events; // Value and text when raised
    Watched() {
        // Capturing this is sound because Watched holds a QObject and so can be neither copied nor
        // moved; the address stays fixed for the life of the connection.
        QObject::connect(&edit, &TZelHexEdit::OnValueNotValid, [this](TZelHexEdit* sender) {
            events.emplace_back(sender->Value(), sender->text());
        });
    }
    // Typed keys go through the widget's own key handling, unlike setText; callers select all
    // first so the keys replace the current text instead of adding to it.
    void Type(const QString& keys) {
        edit.setFocus();
        QTest::keyClicks(&edit, keys);
    }
};

// Each case types into a fresh edit and checks the shown text, the value and the number of events.
// For example, with a range of 0 to 59, typing "75" accepts "7", then "75" exceeds 59, raising one
// event and leaving "59". With an octal maximum of 0777, "7777" passes through "7", "77" and "777"
// and clamps only on the fourth key.
TEST(ZelHexEdit, TypingWithinAndBeyondTheRange) {
    struct Case {
        const char* mode;
        int min, max;
        const char* typed;
        const char* shown;
        int value;
        int events;
    };
    const Case cases[] = {
        {"dec", 0, 59, "75", "59", 59, 1}, // the event once, for 75
        {"dec", 0, 59, "5", "5", 5, 0},
        {"dec", 0, 9999, "-12", "12", 12, 0},   // no sign in any mode
        {"dec", 0, 9999, "1a2", "12", 12, 0},   // letters are not digits here
        {"hex", 0, 0xFFFF, "ff", "FF", 255, 0}, // lowercase typed as uppercase
        {"hex", 0, 0xFFFF, "1g0", "10", 16, 0},
        {"hex", 0, 0xFF, "1FF", "FF", 255, 1},
        {"oct", 1, 07777, "789", "7", 7, 0}, // 8 and 9 cannot be typed
        {"oct", 1, 0777, "7777", "777", 0777, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.typed);
        Watched w;
        // Hexadecimal is set before octal because setting octal clears hexadecimal, so an octal
        // case must apply octal last.
        w.edit.SetHexMode(QLatin1String(c.mode) == QLatin1String("hex"));
        w.edit.SetOctMode(QLatin1String(c.mode) == QLatin1String("oct"));
        w.edit.SetMinValue(c.min);
        w.edit.SetMaxValue(c.max);
        // This first clear drops any events raised while the bounds were set. The clear below
        // resets the text to the minimum, which raises its own event when zero lies outside the
        // range (the octal cases have a minimum of 1), so the log is emptied a second time.
        w.events.clear();
        w.edit.clear();
        w.events.clear(); // clearing to the minimum is not what is tested here
        w.edit.selectAll();
        w.Type(QString::fromLatin1(c.typed));
        EXPECT_EQ(w.edit.text(), c.shown);
        EXPECT_EQ(w.edit.Value(), c.value);
        EXPECT_EQ(static_cast<int>(w.events.size()), c.events);
    }
}

// The event carries the out-of-range 75 with its text still in place; the clamp to 59 is only
// visible after the handler has run.
TEST(ZelHexEdit, TheHandlerSeesTheValueAndTextAsEntered) {
    Watched w;
    w.edit.SetMinValue(0);
    w.edit.SetMaxValue(59);
    w.edit.selectAll();
    w.Type(QStringLiteral("75"));
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_EQ(w.events[0], (std::pair<int, QString>{75, QStringLiteral("75")}));
    EXPECT_EQ(w.edit.text(), "59");
}

// An empty text reads as zero. With a minimum of 1 that value is below the range, so clearing
// shows "1" and raises one event. With a minimum of 0 it shows "0" silently.
TEST(ZelHexEdit, ClearingGivesTheMinimumWithAnEventOnlyWhenZeroIsOutside) {
    for (int min : {1, 0}) {
        SCOPED_TRACE(min);
        Watched w;
        w.edit.SetMinValue(min);
        w.edit.SetMaxValue(100);
        w.edit.SetValue(42);
        w.events.clear();
        w.edit.clear();
        EXPECT_EQ(w.edit.text(), QString::number(min));
        EXPECT_EQ(w.events.size(), min == 1 ? 1u : 0u);
    }
}

// Changing the mode rewrites the text and keeps Value: 255 shows as "FF" and then as "377". A
// negative value in hexadecimal shows its 32-bit two's complement, while Value stays -1.
TEST(ZelHexEdit, ModesRewriteTheTextAndKeepTheValue) {
    TZelHexEdit edit;
    edit.SetValue(255);
    EXPECT_EQ(edit.text(), "255");
    edit.SetHexMode(true);
    EXPECT_EQ(edit.text(), "FF");
    edit.SetOctMode(true);
    EXPECT_FALSE(edit.HexMode()) << "octal clears hexadecimal";
    EXPECT_EQ(edit.text(), "377");
    edit.SetHexMode(false);
    EXPECT_TRUE(edit.OctMode()) << "clearing hexadecimal leaves octal as it is";
    edit.SetOctMode(false);
    EXPECT_EQ(edit.text(), "255");
    EXPECT_EQ(edit.Value(), 255);
    edit.SetValue(-1);
    edit.SetHexMode(true);
    EXPECT_EQ(edit.text(), "FFFFFFFF") << "two's complement";
    EXPECT_EQ(edit.Value(), -1);
}

// The event reports the old value 5000, which the new maximum excludes, and only then is the value
// clamped to 999.
TEST(ZelHexEdit, LoweringTheMaximumBelowTheValueRaisesAndClamps) {
    Watched w;
    w.edit.SetValue(5000);
    w.edit.SetMaxValue(999);
    ASSERT_EQ(w.events.size(), 1u);
    EXPECT_EQ(w.events[0].first, 5000);
    EXPECT_EQ(w.edit.Value(), 999);
    EXPECT_EQ(w.edit.text(), "999");
}

// A bound that would cross the other one drags it along. SetMaxValue(0) under a minimum of 1
// lowers the minimum to 0 and clamps 25 to 0, which raises one event. SetMinValue(50) above a
// maximum of 0 raises the maximum to 50 and moves the value to 50, which raises a second event.
TEST(ZelHexEdit, BoundsThatWouldCrossMoveTheOtherBoundAlong) {
    Watched w;
    w.edit.SetMinValue(1);
    w.edit.SetMaxValue(9999);
    w.edit.SetValue(25);
    w.events.clear();
    w.edit.SetMaxValue(0); // a protocol without a range: 0 to 0
    EXPECT_EQ(w.edit.MinValue(), 0);
    EXPECT_EQ(w.edit.Value(), 0);
    EXPECT_EQ(w.events.size(), 1u);
    w.edit.SetMinValue(50);
    EXPECT_EQ(w.edit.MaxValue(), 50);
    EXPECT_EQ(w.edit.Value(), 50);
    EXPECT_EQ(w.events.size(), 2u);
}

// setText from code skips the key filter, so Value must parse the whole text in the current radix
// and give 0 for anything else. "99999999999" is too large for an int, nine hex digits exceed 32
// bits, and octal "17" is 1*8+7 = 15.
TEST(ZelHexEdit, ProgramTextThatIsNoNumberOfTheRadixReadsAsZero) {
    struct Case {
        const char* mode;
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"dec", "12x", 0}, {"dec", "99999999999", 0}, {"hex", "1G", 0}, {"hex", "123456789", 0},
        {"oct", "17", 15}, {"oct", "19", 0},          {"oct", "8", 0},  {"oct", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.text);
        TZelHexEdit edit;
        // Starting from 7 means a result of 0 can only come from reading the new text.
        edit.SetValue(7);
        edit.SetHexMode(QLatin1String(c.mode) == QLatin1String("hex"));
        edit.SetOctMode(QLatin1String(c.mode) == QLatin1String("oct"));
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.Value(), c.value);
    }
}

// A paste is taken whole or not at all. If any character is not a digit of the radix, the text
// stays "5". Lowercase hexadecimal letters are accepted and shown in uppercase.
TEST(ZelHexEdit, PastedTextWithForeignDigitsIsRefusedWhole) {
    struct Case {
        const char* mode;
        const char* pasted;
        const char* shown;
    };
    const Case cases[] = {
        {"oct", "18", "5"}, // 8 is no octal digit: nothing changes
        {"oct", "9", "5"},   {"oct", "17", "17"},
        {"dec", "1-2", "5"}, {"hex", "ab", "AB"}, // lowercase taken as uppercase
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.pasted);
        TZelHexEdit edit;
        edit.SetHexMode(QLatin1String(c.mode) == QLatin1String("hex"));
        edit.SetOctMode(QLatin1String(c.mode) == QLatin1String("oct"));
        edit.SetValue(5);
        // Selecting all lets an accepted paste replace "5", so a refused paste is recognised by
        // "5" staying in place.
        edit.selectAll();
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        // Reading the clipboard back detects platforms where setting it has no effect; pasting
        // there would test nothing.
        if (QApplication::clipboard()->text() != QLatin1String(c.pasted))
            GTEST_SKIP() << "no clipboard on this platform";
        edit.paste();
        EXPECT_EQ(edit.text(), c.shown);
    }
}

} // namespace
} // namespace r52
