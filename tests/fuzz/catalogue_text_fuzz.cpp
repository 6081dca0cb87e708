#include "settings/config_data_module.h"
#include "settings/frequency_filter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Every query, on every protocol the text offers and a few it may not.
void QueryAll(const r52::TConfigDataModule& c) {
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
    for (const QString& s : c.SectionNames()) {
        (void)c.DefaultEventCode({}, s, QStringLiteral("test"));
        (void)c.DefaultRestoreCode({}, s, QStringLiteral("1"));
        (void)c.SectionsEqual(s, c.SectionNames().constFirst());
    }
}

} // namespace

// The catalogue text as a device or a file would hand it over; the parsed
// document must also survive a write-and-read round trip unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    r52::TConfigDataModule c;
    c.SetModel(QStringLiteral("R52C"));
    c.SetVersion(QStringLiteral("V1"));
    c.LoadText(QString::fromLatin1(bytes));
    QueryAll(c);
    r52::TConfigDataModule again;
    again.LoadText(c.Text());
    if (again.Text() != c.Text())
        __builtin_trap();
    c.ReplaceWithDeviceSection(bytes);
    c.AppendText(bytes);
    QueryAll(c);
    std::vector<r52::TFilterComparison> comparisons;
    (void)r52::ParseFilterExpression(QString::fromLatin1(bytes), comparisons);
    return 0;
}
