/*
 * Renders each loop track of a song and tests the resulting notes, not the stored loops. Drum
 * layers are compared by exact pitch, pitched ones by pitch class against the key and then bar
 * against bar. A failure is printed and remembered, and the remaining tracks are still tested.
 */
#include "zurel/app/accompanimentcheck.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"

#include <QSet>

namespace {

// Tolerance in beats for starts that rounding leaves just before a bar line. With 4-beat bars, a
// note at 3.9999995 counts for bar 2, whose range begins at 3.999999.
constexpr double kEdge = 0.000001;

int pitchClass(int pitch)
{
    // The % operator keeps the sign in C++: -1 % 12 is -1, and adding 12 before the second % gives
    // 11. A pitch of 61 gives 1.
    return ((pitch % 12) + 12) % 12;
}

QSet<int> pitchClassesIn(const QList<NoteEvent>& notes, double from, double to)
{
    QSet<int> classes;
    for (const NoteEvent& note : notes) {
        // Only the start decides, with the end of the range excluded, so a note held over the bar
        // line belongs to the bar where it begins.
        if (note.startBeat >= from && note.startBeat < to)
            classes.insert(pitchClass(note.pitch));
    }
    return classes;
}

} // namespace

bool checkAccompanimentFollowsChords(const Project& song, const LoopLibrary& library,
                                     std::FILE* out)
{
    // An invalid meter counts as 4/4 rather than dividing by zero.
    const double barLength = song.timeSignature.barLength();
    const QList<int> scale = song.keySignature.scalePitchClasses();
    bool ok = true;

    for (const Track& track : song.tracks) {
        if (track.loopBlocks.isEmpty())
            continue;
        const LoopBlock& block = track.loopBlocks.first();
        const LoopLayer* layer = library.findLayer(block.layerId);
        if (!layer)
            continue;
        // Kept in a local because the constData pointers passed to fprintf are valid only while
        // this array lives.
        const QByteArray label = layer->label.toUtf8();
        const QList<NoteEvent> notes = PlaybackEngine::renderTrackNotes(song, track, &library);
        if (notes.isEmpty()) {
            std::fprintf(out, "FALLO acompañamiento: «%s» no sonó ninguna nota\n",
                         label.constData());
            ok = false;
            continue;
        }

        if (!layer->pitched) {
            // The union of the section's variants, so it does not matter which one was played.
            // Exact pitches matter here: if only 36 is allowed, 38 fails, and so does 48.
            QSet<int> allowed;
            for (const LoopVariant& variant : library.variantsFor(layer->id, block.section)) {
                for (const NoteEvent& note : variant.notes)
                    allowed.insert(note.pitch);
            }
            for (const NoteEvent& note : notes) {
                if (!allowed.contains(note.pitch)) {
                    std::fprintf(out, "FALLO percusión: «%s» transportó un golpe (%d)\n",
                                 label.constData(), note.pitch);
                    ok = false;
                    break;
                }
            }
            continue;
        }

        for (const NoteEvent& note : notes) {
            if (!scale.contains(pitchClass(note.pitch))) {
                std::fprintf(out, "FALLO armonía: «%s» tocó una nota fuera de la tonalidad (%d)\n",
                             label.constData(), note.pitch);
                ok = false;
                // Leaves only the note loop; the comparison of the bars still runs.
                break;
            }
        }
        // Bar 1 carries chord I and bar 2 chord IV in the test song; two empty bars are
        // equal too.
        const QSet<int> firstBar = pitchClassesIn(notes, -kEdge, barLength - kEdge);
        const QSet<int> secondBar = pitchClassesIn(notes, barLength - kEdge, 2 * barLength - kEdge);
        if (firstBar == secondBar) {
            std::fprintf(out,
                         "FALLO armonía: «%s» toca lo mismo en el i que en el iv — no sigue los "
                         "acordes\n",
                         label.constData());
            ok = false;
        }
    }
    std::fflush(out);
    return ok;
}
