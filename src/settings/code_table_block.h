#pragma once

// The CID-to-UNI code table as a block of bytes: the device form (sent with
// frame types 6 and 7) and the scrambled ".uni" file form.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace r52 {

namespace code_table_layout {
inline constexpr std::size_t CheckValue = 0;  // 16 bits, low byte first
inline constexpr std::size_t TotalLength = 2; // 16 bits, low byte first
inline constexpr std::size_t HeaderSize = 11; // check, length, 7 zero bytes
inline constexpr std::size_t EntrySize = 11;
inline constexpr std::size_t CidSize = 9;
inline constexpr std::size_t Uni = 9;
inline constexpr std::size_t Pelo = 10;
inline constexpr std::size_t MaxEntries = 300;
// The ".uni" reader looks at no more than this many bytes.
inline constexpr std::size_t MaxFileRead = 4096;
} // namespace code_table_layout

struct CodeTableEntry {
    QByteArray cid; // up to 9 characters; longer text is cut
    uint8_t uni = 0;
    uint8_t pelo = 0;
    friend bool operator==(const CodeTableEntry&, const CodeTableEntry&) = default;
};

// Device form: 11 x n + 12 bytes with a closing zero byte. At most 300
// entries are taken. The check value over bytes 2.. is stored low byte first.
[[nodiscard]] QByteArray BuildCodeTableBlock(std::span<const CodeTableEntry> entries);

// File form before scrambling: like the device form without the closing zero.
[[nodiscard]] QByteArray BuildCodeTableFileBlock(std::span<const CodeTableEntry> entries);

// Scrambles a file block in place: byte 0 with the mask's low byte, the rest
// with the key stream that starts at the plain byte 0. Unscrambling is the
// separate inverse because the start index is the plain byte.
void ScrambleCodeTableFile(QByteArray& bytes);
void UnscrambleCodeTableFile(QByteArray& bytes);

// The ".uni" file bytes for `entries`.
[[nodiscard]] QByteArray BuildCodeTableFile(std::span<const CodeTableEntry> entries);

struct CodeTableContent {
    std::vector<CodeTableEntry> entries; // entries lying wholly inside the bytes
    uint16_t totalLength = 0;            // as stored
    std::size_t declaredEntries = 0;     // total length / 11 - 1
    bool truncated = false;              // fewer entries present than declared
    uint16_t storedCheck = 0;            // bytes 0..1, low byte first
    uint16_t computedCheck = 0;          // over bytes 2 .. min(total length, size)
};

// Reads a device-form or unscrambled file-form block. nullopt when the bytes
// cannot hold the length field (fewer than 4). At most 300 entries.
[[nodiscard]] std::optional<CodeTableContent> ParseCodeTableBlock(std::span<const uint8_t> block);

// Unscrambles the first 4096 bytes of a ".uni" file and parses them.
[[nodiscard]] std::optional<CodeTableContent> ParseCodeTableFile(std::span<const uint8_t> file);

} // namespace r52
