/*
 * Gives synthesiser channels their sounds and volumes, from set-up events, a single track or a
 * whole project. Wherever an instrument is named by its id, the choice goes through
 * configureChannel, which tries a recorded bank first and falls back to a General MIDI sound.
 * Events are applied in list order, so of two volumes for one channel the later one stands.
 */
#include "channelplan.h"

#include "songrender/channelsetup.h"
#include "soundfontplayer.h"

#include "zurel/content/instrumentlibrary.h"
#include "zurel/model/project.h"

namespace channelplan {

void configureChannel(SoundfontPlayer* player, const InstrumentLibrary* library, int channel,
                      const QString& instrumentId)
{
    if (!player)
        return;
    const Instrument* instrument = library ? library->find(instrumentId) : nullptr;
    // Without a library or a match the channel is still set, to program 0, so it does not keep the
    // sound of an earlier instrument.
    if (!instrument) {
        player->selectGmProgram(channel, 0);
        return;
    }
    // Copied: loading a bank must not depend on the library's list staying put.
    const Instrument chosen = *instrument;
    if (chosen.source == InstrumentSource::CustomRecordedBank
        && library->customBankAvailable(chosen)) {
        // A bank is loaded once per player under the instrument's id, and further channels only
        // select it. The load's result is not needed: when the selection fails, control falls
        // through to the General MIDI choice below.
        if (!player->instrumentBankLoaded(chosen.id))
            player->loadInstrumentBank(chosen.id, library->customBankAbsolutePath(chosen));
        if (player->selectInstrumentBank(channel, chosen.id))
            return;
    }
    if (chosen.category == InstrumentCategory::Percussion)
        player->selectGmDrums(channel);
    else
        player->selectGmProgram(channel, library->effectiveGmProgram(chosen));
}

void applySetup(SoundfontPlayer& player, const InstrumentLibrary* library,
                const QList<SongEvent>& events)
{
    for (const SongEvent& e : events) {
        switch (e.kind) {
        case SongEvent::Kind::Instrument:
            configureChannel(&player, library, e.channel, e.instrumentId);
            break;
        case SongEvent::Kind::Program:
            player.selectGmProgram(e.channel, e.program);
            break;
        case SongEvent::Kind::DrumKit:
            player.selectGmDrums(e.channel);
            break;
        case SongEvent::Kind::Volume:
            player.setChannelVolume(e.channel, e.volume);
            break;
        // Notes and tempo set nothing on a channel, so a list that contains them can be passed as
        // it is.
        case SongEvent::Kind::NoteOn:
        case SongEvent::Kind::NoteOff:
        case SongEvent::Kind::Tempo:
            break;
        }
    }
}

void setupTrackChannel(SoundfontPlayer* player, const InstrumentLibrary* instruments,
                       int channel, const Track& track)
{
    if (!player)
        return;
    configureChannel(player, instruments, channel, track.instrumentId);
    player->setChannelVolume(channel, track.volume);
}

void refreshChannels(SoundfontPlayer* player, const InstrumentLibrary* instruments,
                     const Project* project)
{
    if (!player || !project)
        return;
    // The set-up is made afresh from the whole project, so the caller need not know which track
    // changed.
    SongRenderOptions live;
    live.preview = true;
    applySetup(*player, instruments, ChannelSetup::make(*project, instruments, live).events);
}

} // namespace channelplan
