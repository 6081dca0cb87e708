#pragma once

// Code table files no tool of ours writes, for the readers' tests.

#include "protocol/crc16.h"
#include "protocol/frame.h"
#include "settings/code_table_block.h"

#include <QByteArray>
#include <algorithm>
#include <span>
#include <vector>

namespace r52::test {

// A whole, undamaged ".uni" file that declares and holds `count` entries,
// more than a device holds when `count` > 300 (E100, E101, ...).
[[nodiscard]] inline QByteArray LongCodeTableFile(int count) {
    std::vector<CodeTableEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({QByteArray("E") + QByteArray::number(100 + i), 1, 2});
    const std::size_t built = std::min<std::size_t>(entries.size(), code_table_layout::MaxEntries);
    QByteArray block = BuildCodeTableFileBlock(std::span(entries).first(built));
    for (std::size_t i = built; i < entries.size(); ++i)
        block += entries[i].cid.leftJustified(9, '\0') + '\x01' + '\x02';
    const auto total = static_cast<uint16_t>(block.size());
    block[2] = static_cast<char>(total & 0xFF);
    block[3] = static_cast<char>(total >> 8);
    const uint16_t check = Crc16(AsBytes(block), 2, static_cast<std::size_t>(block.size()) - 2);
    block[0] = static_cast<char>(check & 0xFF);
    block[1] = static_cast<char>(check >> 8);
    ScrambleCodeTableFile(block);
    return block;
}

} // namespace r52::test
