#include "sungline.h"

#include <QFile>
#include <QRandomGenerator>

#include <cmath>

namespace sungline {

namespace {

constexpr qsizetype kNoteSamples = kRate / 2;
// MIDI notes of the line, sung 20 to 40 cents off C major.
constexpr double kLine[] = {60.3, 62.25, 64.4, 65.2, 67.35, 69.3, 67.2, 64.35,
                            62.3, 60.25, 57.4, 59.3, 60.2, 64.3, 67.25, 72.3};
constexpr int kNotes = int(sizeof(kLine) / sizeof(kLine[0]));

double lineNote(qsizetype at)
{
    // Index by time in seconds as the generator always has, so the samples stay the same.
    const double t = double(at) / kRate;
    return kLine[qsizetype(t * 2) % kNotes];
}

double hzOf(double note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

} // namespace

double sungNote(qsizetype at)
{
    const double pi = std::acos(-1.0);
    const double t = double(at) / kRate;
    return lineNote(at) + 0.3 * std::sin(2 * pi * 5.5 * t);
}

QList<float> voice(qsizetype samples)
{
    QRandomGenerator noise(7);
    QList<float> out(samples);
    const double pi = std::acos(-1.0);
    double phase = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        phase += 2 * pi * hzOf(sungNote(i)) / kRate;
        double v = 0;
        for (int k = 1; k <= 5; ++k)
            v += std::sin(k * phase) / k;
        v = 0.3 * v + 0.01 * (noise.generateDouble() - 0.5);
        out[i] = float(v);
    }
    return out;
}

int targetNote(qsizetype at)
{
    return int(std::lround(lineNote(at)));
}

bool isOneNote(qsizetype from, qsizetype to)
{
    return to > from && from / kNoteSamples == (to - 1) / kNoteSamples;
}

double meanSungHz(qsizetype from, qsizetype to)
{
    // The pitch a period-based detector sees is near the mean over its window; 64 points
    // follow the vibrato closely enough.
    constexpr int kPoints = 64;
    double notes = 0;
    for (int k = 0; k < kPoints; ++k)
        notes += sungNote(from + (to - from) * (2 * k + 1) / (2 * kPoints));
    return hzOf(notes / kPoints);
}

QList<float> keptPitches()
{
    QList<float> pitches;
    QFile file(QStringLiteral(SUNG_LINE_PITCHES));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return pitches;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty() && !line.startsWith('#'))
            pitches.append(line.toFloat());
    }
    return pitches;
}

} // namespace sungline
