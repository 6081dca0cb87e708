#include "settings/code_table_block.h"
#include "settings/code_table_check.h"

#include <cstddef>
#include <cstdint>

// Reads the input as a ".uni" file; whatever it yields must survive a write
// and a second read unchanged, and the table checks must take it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto content = r52::ParseCodeTableFile(std::span<const uint8_t>(data, size));
    if (!content)
        return 0;
    if (content->entries.size() > r52::code_table_layout::MaxEntries)
        __builtin_trap();
    const QByteArray again = r52::BuildCodeTableFile(content->entries);
    const auto reread = r52::ParseCodeTableFile(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(again.constData()),
                                 static_cast<std::size_t>(again.size())));
    if (!reread || reread->entries != content->entries || reread->truncated ||
        reread->storedCheck != reread->computedCheck)
        __builtin_trap();
    for (const auto& finding : r52::CheckCodeTable(r52::RowsOfEntries(content->entries)))
        (void)r52::FindingText(finding);
    (void)r52::ParseCodeTableBlock(std::span<const uint8_t>(data, size));
    return 0;
}
