/*
 * Builds and reads the CID-to-UNI code table as bytes. BuildBlock lays out the header, the entries
 * and trailing zero bytes, and writes the check value last. The device form ends with one zero
 * byte and the file form with none. The file form is then scrambled: byte 0 with the low byte of
 * FrameCrcMask, the rest by ApplyKeyStream started from the plain byte 0. ParseCodeTableFile
 * undoes the scrambling on at most MaxFileRead bytes, and ParseCodeTableBlock reads the length,
 * both check values and the entries that lie wholly inside the bytes.
 */
#include "settings/code_table_block.h"

#include "protocol/crc16.h"
#include "protocol/frame.h"

#include <algorithm>

namespace r52 {

namespace ctl = code_table_layout;

namespace {

// Stores low byte first; the caller must make sure at + 1 lies inside b.
void PutU16(QByteArray& b, std::size_t at, uint16_t v) {
    b[static_cast<qsizetype>(at)] = static_cast<char>(v & 0xFF);
    b[static_cast<qsizetype>(at + 1)] = static_cast<char>(v >> 8);
}

// Header, entries and `tail` zero bytes; check value set over bytes 2..end.
QByteArray BuildBlock(std::span<const CodeTableEntry> entries, std::size_t tail) {
    // Entries past MaxEntries are dropped without notice. Two entries with a tail of 1 give 11 +
    // 22 + 1 = 34 bytes, the value the length field gets.
    const std::size_t n = std::min(entries.size(), ctl::MaxEntries);
    const std::size_t size = ctl::HeaderSize + ctl::EntrySize * n + tail;
    QByteArray b(static_cast<qsizetype>(size), '\0');
    PutU16(b, ctl::TotalLength, static_cast<uint16_t>(size));
    for (std::size_t i = 0; i < n; ++i) {
        const auto at = static_cast<qsizetype>(ctl::HeaderSize + ctl::EntrySize * i);
        // A CID is cut to CidSize bytes. A shorter one leaves the rest of its slot zero from the
        // zero-filled array, and EntryAt reads that zero as the end of the text.
        const QByteArray cid = entries[i].cid.left(ctl::CidSize);
        std::copy(cid.begin(), cid.end(), b.begin() + at);
        b[at + static_cast<qsizetype>(ctl::Uni)] = static_cast<char>(entries[i].uni);
        b[at + static_cast<qsizetype>(ctl::Pelo)] = static_cast<char>(entries[i].pelo);
    }
    // The check value is written after everything else, because it covers byte 2 to the end: the
    // length field, the entries and any trailing zero. It cannot cover its own two bytes.
    PutU16(b, ctl::CheckValue, Crc16(AsBytes(b), 2, size - 2));
    return b;
}

std::span<uint8_t> Mutable(QByteArray& b) {
    return {reinterpret_cast<uint8_t*>(b.data()), static_cast<std::size_t>(b.size())};
}

constexpr uint8_t MaskLow = FrameCrcMask & 0xFF;

CodeTableEntry EntryAt(std::span<const uint8_t> e) {
    CodeTableEntry entry;
    const auto cid = e.first(ctl::CidSize);
    const auto end = std::find(cid.begin(), cid.end(), uint8_t{0});
    entry.cid = QByteArray(reinterpret_cast<const char*>(cid.data()),
                           static_cast<qsizetype>(end - cid.begin()));
    entry.uni = e[ctl::Uni];
    entry.pelo = e[ctl::Pelo];
    return entry;
}

} // namespace

QByteArray BuildCodeTableBlock(std::span<const CodeTableEntry> entries) {
    return BuildBlock(entries, 1);
}

QByteArray BuildCodeTableFileBlock(std::span<const CodeTableEntry> entries) {
    return BuildBlock(entries, 0);
}

void ScrambleCodeTableFile(QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // The plain byte 0 (the check value's low byte) starts the key stream, so it is saved before
    // byte 0 is masked.
    const auto c0 = static_cast<uint8_t>(bytes[0]);
    bytes[0] = static_cast<char>(c0 ^ MaskLow);
    ApplyKeyStream(Mutable(bytes).subspan(1), c0);
}

void UnscrambleCodeTableFile(QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // Masking comes first here to recover the plain byte 0, which then starts the same key stream
    // call as in ScrambleCodeTableFile.
    const auto c0 = static_cast<uint8_t>(static_cast<uint8_t>(bytes[0]) ^ MaskLow);
    bytes[0] = static_cast<char>(c0);
    ApplyKeyStream(Mutable(bytes).subspan(1), c0);
}

QByteArray BuildCodeTableFile(std::span<const CodeTableEntry> entries) {
    QByteArray b = BuildCodeTableFileBlock(entries);
    ScrambleCodeTableFile(b);
    return b;
}

std::optional<CodeTableContent> ParseCodeTableBlock(std::span<const uint8_t> block) {
    // The length field occupies bytes 2 and 3, so fewer than four bytes cannot be read.
    if (block.size() < ctl::TotalLength + 2)
        return std::nullopt;
    CodeTableContent c;
    c.totalLength =
        static_cast<uint16_t>(block[ctl::TotalLength] | (block[ctl::TotalLength + 1] << 8));
    c.storedCheck =
        static_cast<uint16_t>(block[ctl::CheckValue] | (block[ctl::CheckValue + 1] << 8));
    // The check covers byte 2 up to the declared length, capped at the bytes present, so a cut
    // block still gives a value to compare. A length of 2 or less covers nothing and gives 0.
    const std::size_t checked = std::min<std::size_t>(c.totalLength, block.size());
    c.computedCheck = checked > 2 ? Crc16(block, 2, checked - 2) : 0;
    // The header is as long as one entry, so the length counts it as one unit. A length of 34
    // gives 34 / 11 = 3, minus 1 = 2 entries; the closing zero byte falls away in the division.
    c.declaredEntries = c.totalLength / ctl::EntrySize;
    c.declaredEntries = c.declaredEntries > 0 ? c.declaredEntries - 1 : 0;
    const std::size_t present =
        block.size() >= ctl::HeaderSize ? (block.size() - ctl::HeaderSize) / ctl::EntrySize : 0;
    const std::size_t wanted = std::min(c.declaredEntries, ctl::MaxEntries);
    const std::size_t n = std::min(wanted, present);
    // Only bytes running out before the declared count is flagged. A declared count above 300 is
    // simply capped and not flagged.
    c.truncated = n < wanted;
    for (std::size_t i = 0; i < n; ++i)
        c.entries.push_back(
            EntryAt(block.subspan(ctl::HeaderSize + ctl::EntrySize * i, ctl::EntrySize)));
    return c;
}

std::optional<CodeTableContent> ParseCodeTableFile(std::span<const uint8_t> file) {
    // At most MaxFileRead bytes are copied, so longer files are read only up to that point.
    const auto head = file.first(std::min(file.size(), ctl::MaxFileRead));
    QByteArray bytes(reinterpret_cast<const char*>(head.data()),
                     static_cast<qsizetype>(head.size()));
    UnscrambleCodeTableFile(bytes);
    return ParseCodeTableBlock(AsBytes(bytes));
}

} // namespace r52
