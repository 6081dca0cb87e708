#include "catalogue_queries.h"
#include "settings/config_data_module.h"
#include "settings/frequency_filter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The catalogue text as a device or a file would hand it over; the parsed
// document must also survive a write-and-read round trip unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    r52::TConfigDataModule c;
    c.SetModel(QStringLiteral("R52C"));
    c.SetVersion(QStringLiteral("V1"));
    c.LoadText(QString::fromLatin1(bytes));
    r52::fuzz::QueryAll(c);
    r52::TConfigDataModule again;
    again.LoadText(c.Text());
    if (again.Text() != c.Text())
        __builtin_trap();
    c.ReplaceWithDeviceSection(bytes);
    c.AppendText(bytes);
    r52::fuzz::QueryAll(c);
    std::vector<r52::TFilterComparison> comparisons;
    (void)r52::ParseFilterExpression(QString::fromLatin1(bytes), comparisons);
    return 0;
}
