/*
 * Reads a frame's length from its four header bytes, so that a caller can step from one frame to
 * the next, and computes a table-driven CRC-16 that can continue over successive blocks.
 */
#include "mp3frames.h"

#include <array>

namespace mp3frames {

int frameBytes(const char* bytes, qint64 available)
{
    if (available < 4)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // 11 sync bits, version 3 (MPEG-1), layer 1 (Layer III).
    if (b[0] != 0xff || (b[1] & 0xfe) != 0xfa)
        return 0;
    static constexpr int kKbps[16] = {0,   32,  40,  48,  56,  64,  80, 96,
                                      112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr int kRates[4] = {44100, 48000, 32000, 0};
    const int kbps = kKbps[b[2] >> 4];
    const int rate = kRates[(b[2] >> 2) & 3];
    if (kbps == 0 || rate == 0)
        return 0;
    // At 192 kbit/s and 44100 Hz, 27648000 / 44100 truncates to 626 bytes, or 627 with the padding
    // bit set.
    return 144000 * kbps / rate + ((b[2] >> 1) & 1);
}

namespace {

std::array<quint16, 256> crcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xa001) : quint16(crc >> 1);
        table[size_t(i)] = crc;
    }
    return table;
}

} // namespace

quint16 crc16(const char* bytes, qint64 count, quint16 crc)
{
    // Filled on the first call; the language runs this initialization once even when several
    // threads arrive together.
    static const std::array<quint16, 256> table = crcTable();
    for (qint64 i = 0; i < count; ++i)
        crc = quint16((crc >> 8) ^ table[(crc ^ quint8(bytes[i])) & 0xff]);
    return crc;
}

} // namespace mp3frames
