/*
 * Holds the degree colour table and the lookup that wraps onto it.
 */
#include "degreecolors.h"

const std::array<QColor, 7> kDegreeColors = {
    QColor(0xe5, 0x39, 0x35), QColor(0xf9, 0xa8, 0x25), QColor(0xfd, 0xd8, 0x35),
    QColor(0x43, 0xa0, 0x47), QColor(0x1e, 0x88, 0xe5), QColor(0x5e, 0x35, 0xb1),
    QColor(0x8d, 0x6e, 0x63),
};

QColor degreeColor(int degree)
{
    const qint64 n = qint64(kDegreeColors.size());
    // Adding n lifts negative remainders: degree 0 gives -1, then entry 6. 64 bits keep degree - 1
    // from overflowing.
    const qint64 entry = ((qint64(degree) - 1) % n + n) % n;
    return kDegreeColors[size_t(entry)];
}
