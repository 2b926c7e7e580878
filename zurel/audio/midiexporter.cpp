/*
 * Turns a project into the bytes of a MIDI file and saves them. The whole file is built in memory
 * first: the conductor chunk, a chunk per track, then the chords, with the header put in front
 * last because it states the number of chunks. One counter runs through the tracks in order and
 * hands out the melodic channels, so adding or moving a track can change the channels of those
 * after it.
 */
#include "midiexporter.h"

#include "midifilewriter.h"
#include "playbackengine.h"

#include "common/savefile.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/model/project.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr int kDrumChannel = 9;
constexpr int kLastChannel = 15;

// Melodic tracks take channels 0 to 8, then 10 to 15; all later ones share 15.
int melodicChannel(int counter)
{
    return counter == kDrumChannel ? kDrumChannel + 1 : std::min(counter, kLastChannel);
}

int takeMelodicChannel(int& counter)
{
    const int channel = melodicChannel(counter);
    // The tenth melodic track arrives with the counter at 9, gets channel 10 and leaves 11 behind,
    // so the next one does not get 10 again.
    counter = counter == kDrumChannel ? kDrumChannel + 2 : counter + 1;
    return channel;
}

QByteArray conductorChunk(const Project& project)
{
    const QString name = project.name.isEmpty() ? QStringLiteral("Zurel") : project.name;
    QList<MidiEvent> events;
    events.append({0, midifile::trackName(name)});
    events.append({0, midifile::tempo(project.bpm)});
    events.append({0, midifile::timeSignature(project.timeSignature)});
    return midifile::buildTrackChunk(events);
}

QByteArray buildFile(const Project& project, const LoopLibrary* loops,
                     const InstrumentLibrary* instruments)
{
    QList<QByteArray> chunks;
    chunks.append(conductorChunk(project));

    int counter = 0;
    for (const Track& track : project.tracks) {
        const Instrument* instrument = instruments ? instruments->find(track.instrumentId)
                                                   : nullptr;
        // An instrument that is not found counts as melodic: the track still takes a channel, but
        // no program change is written for it.
        const bool drums = instrument && instrument->category == InstrumentCategory::Percussion;
        const int channel = drums ? kDrumChannel : takeMelodicChannel(counter);

        QList<MidiEvent> events;
        events.append({0, midifile::trackName(track.name)});
        if (instrument && !drums)
            events.append({0, midifile::programChange(
                                  channel, instruments->effectiveGmProgram(*instrument))});
        midifile::appendNotes(events, PlaybackEngine::renderTrackNotes(project, track, loops),
                              channel);
        chunks.append(midifile::buildTrackChunk(events));
    }

    if (!project.harmonyTrack.isEmpty()) {
        // The chords use the next channel without advancing the counter, as nothing comes after
        // them. With 15 or more melodic tracks they share channel 15, and their program change
        // then applies to the tracks there too.
        const int channel = melodicChannel(counter);
        QList<MidiEvent> events;
        events.append({0, midifile::trackName(QStringLiteral("Acordes"))});
        events.append({0, midifile::programChange(channel, 0)});
        midifile::appendNotes(events, PlaybackEngine::renderHarmonyNotes(project), channel);
        chunks.append(midifile::buildTrackChunk(events));
    }

    QByteArray file = midifile::header(int(chunks.size()));
    for (const QByteArray& chunk : chunks)
        file.append(chunk);
    return file;
}

} // namespace

bool MidiExporter::exportProject(const Project& project, const LoopLibrary* loops,
                                 const InstrumentLibrary* instruments, const QString& path,
                                 QString* error)
{
    const QByteArray file = buildFile(project, loops, instruments);
    bool opened = false;
    QString reason;
    const bool saved = orvane::saveFileWith(
        path,
        [&](QIODevice& device) {
            opened = true;
            // A short write counts as a failure too, because only the full size passes.
            return device.write(file) == file.size();
        },
        &reason);
    if (saved)
        return true;
    if (error) {
        // A file that cannot be created speaks for itself; a write that fails afterwards
        // (a full disk) gets its own words.
        *error = opened ? tr("No pude escribir el archivo MIDI: %1").arg(reason) : reason;
    }
    return false;
}
