#pragma once

// The queries the catalogue-text fuzz target runs on every input. A template,
// so a test can count the work of one input on a wrapper of the catalogue:
// it must grow with the input, not with its square, or the target explores
// far less than the others in its time.
#include <QList>
#include <QString>
#include <QStringList>

namespace r52::fuzz {

// Every query, on every protocol the text offers and a few it may not; each
// section is compared with the first one once.
template <typename Catalogue> void QueryAll(const Catalogue& c) {
    (void)c.PanelList();
    (void)c.FrequencyLow();
    (void)c.FrequencyHigh();
    (void)c.InputCount();
    QList<int> numbers{0, 1, 2, 3, 255, -1};
    for (const auto& p : c.ProtocolList())
        numbers << p.number;
    for (int n : numbers) {
        (void)c.ProtocolName(n);
        (void)c.ProtocolCodeKind(n);
        if (c.ProtocolDigits(n) > 12)
            __builtin_trap(); // a code holds at most 12 digits
        (void)c.ProtocolRadix(n);
        if (c.AccountIdLow(n) < 0 || c.AccountIdHigh(n) < 0)
            __builtin_trap();
        (void)c.HexSwitchOffered(n);
        (void)c.Systems(n);
        (void)c.Subgroups(n);
        (void)c.Panels(n);
        (void)c.EventRepetitions(n);
        (void)c.TestRepetitions(n);
        (void)c.CodeRepetitions(n);
    }
    const QStringList sections = c.SectionNames(); // once: a copy per section is quadratic
    for (const QString& s : sections) {
        (void)c.DefaultEventCode(QString(), s, QStringLiteral("test"));
        (void)c.DefaultRestoreCode(QString(), s, QStringLiteral("1"));
        (void)c.SectionsEqual(s, sections.constFirst());
    }
}

} // namespace r52::fuzz
