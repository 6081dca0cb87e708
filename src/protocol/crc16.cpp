/*
 * Computes the device's check value byte by byte through the patched table, and XORs buffers with
 * a key stream drawn from that same table.
 */
#include "protocol/crc16.h"

namespace r52 {

uint16_t Crc16(std::span<const uint8_t> bytes) {
    unsigned c = 0;
    for (uint8_t b : bytes)
        c = Crc16Table[(c ^ b) & 0xFFu] ^ (c >> 8);
    return static_cast<uint16_t>(c);
}

uint16_t Crc16(std::span<const uint8_t> buffer, std::size_t start, std::size_t count) {
    if (start >= buffer.size())
        return 0;
    return Crc16(buffer.subspan(start, std::min(count, buffer.size() - start)));
}

void ApplyKeyStream(std::span<uint8_t> bytes, unsigned start) {
    unsigned k = start;
    for (uint8_t& b : bytes)
        b ^= KeyByte(k++);
}

} // namespace r52
