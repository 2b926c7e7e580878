#pragma once

#include <QList>
#include <QString>

namespace testsupport {

// One preset of a tiny SoundFont: a looped sine wave on one key range, with no envelope
// (instant attack, instant release) and no velocity attenuation, so a rendered note is
// plainly loud and a released one plainly silent.
struct TinyPreset
{
    QString name;
    int bank = 0;
    int program = 0;
    // Frames per sine period at 44100 Hz; the sample's root key is 69, so key 69 sounds
    // 44100 / periodFrames Hz.
    int periodFrames = 100;
    // -500 (hard left) to 500 (hard right), in 0.1 % units as SoundFont generators count.
    int pan = 0;
};

// A General-MIDI-like pair: a sine piano on bank 0 program 0 (441 Hz at key 69) and a
// sine drum kit on bank 128 program 0 (1102.5 Hz at key 69).
QList<TinyPreset> tinyGmPresets();

// Writes a valid RIFF "sfbk" SoundFont 2.01 file with the given presets, each with its own
// instrument and sample. Returns false with a reason when the file cannot be written.
bool writeTinySoundFont(const QString& path, const QList<TinyPreset>& presets,
                        QString* error = nullptr);

} // namespace testsupport
