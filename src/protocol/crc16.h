#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace r52 {

namespace detail {
constexpr std::array<uint16_t, 256> BuildCrc16Table() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ 0x8408u : c >> 1;
        table[i] = static_cast<uint16_t>(c);
    }
    // The device's table carries one altered entry; every check value on the
    // wire and in files depends on it.
    table[0x5F] = 0x0072;
    return table;
}
} // namespace detail

// Reflected CRC-16 table (polynomial 0x8408) with entry 0x5F patched to 0x0072.
inline constexpr std::array<uint16_t, 256> Crc16Table = detail::BuildCrc16Table();

// XORed onto a frame's check value while it travels.
inline constexpr uint16_t FrameCrcMask = 0x4E19;

// Check value over all of `bytes`: initial value 0, no final XOR.
[[nodiscard]] uint16_t Crc16(std::span<const uint8_t> bytes);

// Check value over `count` bytes from `start`. A range reaching past the end
// of `buffer` is cut at the end, so the call never reads out of bounds.
[[nodiscard]] uint16_t Crc16(std::span<const uint8_t> buffer, std::size_t start, std::size_t count);

// Low byte of table entry k mod 256.
[[nodiscard]] constexpr uint8_t KeyByte(unsigned k) {
    return static_cast<uint8_t>(Crc16Table[k & 0xFFu] & 0xFFu);
}

// XORs byte j of `bytes` with KeyByte(start + j). Applying it twice restores
// the bytes, so it both scrambles and unscrambles.
void ApplyKeyStream(std::span<uint8_t> bytes, unsigned start);

} // namespace r52
