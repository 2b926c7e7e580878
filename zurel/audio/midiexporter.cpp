/*
 * Renders a song, sorts its events into one list per part and saves them as a MIDI file. The whole
 * file is built in memory first: each list becomes a chunk, and the header that counts them goes
 * in front. Only then is the file written, in a single call, so a failure while saving never
 * involves the render.
 */
#include "midiexporter.h"

#include "midifilewriter.h"
#include "songrender/songrender.h"

#include "common/savefile.h"
#include "zurel/model/project.h"

#include <QIODevice>

namespace {

QByteArray buildFile(const Project& project, const LoopLibrary* loops,
                     const InstrumentLibrary* instruments)
{
    SongRenderOptions options;
    options.channels = SongRenderOptions::Channels::MidiFile;
    options.solo = SongRenderOptions::SoloRule::EveryTrack;
    const RenderedSong song = songrender::render(project, loops, instruments, options);

    // A chunk per part, each starting with its name: the conductor, the note tracks, the
    // chords when the render has any.
    const QString name = project.name.isEmpty() ? QStringLiteral("Zurel") : project.name;
    QList<MidiEvent> conductor{{0, midifile::trackName(name)}};
    QList<QList<MidiEvent>> tracks;
    // In project order, so an event's part number is the index of its list. A track without notes
    // still gets a chunk with its name.
    for (const Track& track : project.tracks)
        tracks.append({{0, midifile::trackName(track.name)}});
    QList<MidiEvent> chords{{0, midifile::trackName(QStringLiteral("Acordes"))}};
    bool hasChords = false;
    for (const SongEvent& event : song.events) {
        if (event.part >= 0 && event.part < tracks.size()) {
            midifile::appendEvent(tracks[event.part], event);
        } else if (event.part == SongEvent::kChordPart) {
            midifile::appendEvent(chords, event);
            hasChords = true;
        } else if (event.part == SongEvent::kSongPart) {
            midifile::appendEvent(conductor, event);
        }
    }
    // Appended last but at tick 0: the stable sort in buildTrackChunk puts it before later events
    // and after the name.
    conductor.append({0, midifile::timeSignature(project.timeSignature)});

    QList<QByteArray> chunks{midifile::buildTrackChunk(conductor)};
    for (const QList<MidiEvent>& track : tracks)
        chunks.append(midifile::buildTrackChunk(track));
    if (hasChords)
        chunks.append(midifile::buildTrackChunk(chords));

    // Three tracks with chords make 1 + 3 + 1 = 5 chunks.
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
            // Set once the device is handed over, which tells a failed write from a file that
            // never opened.
            opened = true;
            // A short write counts as a failure too.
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
