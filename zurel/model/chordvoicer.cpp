/*
 * Builds chords by stacking thirds in scale steps, so the mode's intervals alone decide whether a
 * third is major or minor. chordPitches does the work; chordPitchClasses and degreeLabel call it
 * at octave 4 and derive their answers from the notes it returns. No state is kept between calls.
 */
#include "chordvoicer.h"

#include "pitchmath.h"

namespace {

int chordSize(ChordExtension extension)
{
    switch (extension) {
    case ChordExtension::Seventh: return 4;
    case ChordExtension::Ninth: return 5;
    default: return 3;
    }
}

} // namespace

QList<int> ChordVoicer::chordPitches(const KeySignature& key, int degree,
                                     ChordExtension extension, int octave)
{
    QList<int> pitches;
    if (degree < 1 || degree > 7)
        return pitches;
    const auto& intervals = pitchmath::modeIntervals(key.mode);
    const int count = chordSize(extension);
    for (int k = 0; k < count; ++k) {
        // Takes every second scale step from the degree. Chord V of C major at octave 4 uses steps
        // 4, 6 and 8, which are 7, 11 and 14 semitones, so 55, 59 and 62.
        const qint64 pitch = pitchmath::scaleStep(intervals, degree - 1 + 2 * k)
                             + 12 * qint64(octave) + key.rootPitchClass;
        // Each note folds by itself, so near the top of the MIDI range a chord can lose its rising
        // order.
        pitches.append(pitchmath::foldToMidi(pitch));
    }
    return pitches;
}

QList<int> ChordVoicer::chordPitchClasses(const KeySignature& key, int degree,
                                          ChordExtension extension)
{
    QList<int> classes;
    for (int pitch : chordPitches(key, degree, extension, 4)) {
        const int pitchClass = pitch % 12; // pitches are folded into 0..127
        if (!classes.contains(pitchClass))
            classes.append(pitchClass);
    }
    return classes;
}

QString ChordVoicer::degreeLabel(const KeySignature& key, int degree, ChordExtension extension)
{
    static const char* const kRoman[7] = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
    if (degree < 1 || degree > 7)
        return QString();

    QString label = QString::fromLatin1(kRoman[degree - 1]);
    const QList<int> triad = chordPitches(key, degree, ChordExtension::Triad, 4);
    if (triad.size() > 2) {
        // With a root in 0..11 nothing folds at octave 4, so these differences are the true
        // intervals.
        if (triad[1] - triad[0] == 4)
            label = label.toUpper();
        if (triad[2] - triad[0] == 6)
            label += QChar(0x00B0);
    }
    if (extension == ChordExtension::Seventh)
        label += QLatin1Char('7');
    else if (extension == ChordExtension::Ninth)
        label += QLatin1Char('9');
    return label;
}
