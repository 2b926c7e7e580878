#pragma once

#include <QtGlobal>

// The frames of the MPEG-1 Layer III streams LAME writes, and the CRC its info tag keeps.
namespace mp3frames {

// Samples of each channel in one frame.
constexpr int kFrameSamples = 1152;

// Bytes of the frame whose header starts at `bytes` (of which `available` can be read);
// 0 when no MPEG-1 Layer III frame header starts there.
int frameBytes(const char* bytes, qint64 available);

// CRC-16 with the polynomial 0x8005, bits reflected, as LAME's info tag keeps it: of
// `count` bytes, continuing from `crc` (0 to start).
quint16 crc16(const char* bytes, qint64 count, quint16 crc = 0);

} // namespace mp3frames
