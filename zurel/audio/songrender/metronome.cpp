#include "metronome.h"

#include "zurel/audio/audioformat.h"
#include "zurel/model/project.h"

#include <algorithm>

namespace {

constexpr double kTolerance = 1e-9;
constexpr int kAccentKey = 76; // General MIDI high wood block
constexpr int kAccentVelocity = 110;
constexpr int kClickKey = 77;  // low wood block
constexpr int kClickVelocity = 80;
constexpr double kClickBeats = 0.1;

} // namespace

namespace songrender {

void appendMetronome(QList<SongEvent>& events, const Project& project, double untilBeat)
{
    const TimeSignature& meter = project.timeSignature;
    double step = 1.0;
    int clicksPerBar = meter.numerator;
    if (meter.isCompound) {
        step = 1.5;
        clicksPerBar = meter.numerator / 3;
    }
    // A block far out must not make clicks all the way there.
    const double end = std::min(untilBeat, audioformat::maxSongBeats(project.bpm) - kTolerance);
    if (!(end + kTolerance > 0))
        return;
    for (qint64 i = 0;; ++i) {
        const double beat = double(i) * step;
        if (!(beat < end + kTolerance))
            break;
        // A meter with no whole click per bar (numerator 0, or below 3 when compound) has
        // no bar to accent.
        const bool accent = clicksPerBar != 0 && i % clicksPerBar == 0;
        SongEvent click;
        click.beat = beat;
        click.kind = SongEvent::Kind::NoteOn;
        click.part = SongEvent::kMetronomePart;
        click.channel = audioformat::kMetronomeChannel;
        click.key = accent ? kAccentKey : kClickKey;
        click.velocity = accent ? kAccentVelocity : kClickVelocity;
        events.append(click);
        click.beat = beat + kClickBeats;
        click.kind = SongEvent::Kind::NoteOff;
        click.velocity = 0;
        events.append(click);
    }
}

} // namespace songrender
