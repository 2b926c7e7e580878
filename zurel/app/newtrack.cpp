/*
 * Builds a fresh note track from fixed starting settings; only name and instrument come from the
 * caller.
 */
#include "zurel/app/newtrack.h"

Track newNoteTrack(const QString& name, const QString& instrumentId)
{
    Track track;
    track.name = name;
    track.instrumentId = instrumentId;
    track.volume = 0.8f;
    track.humanize.enabled = true;
    track.humanize.intensity = 0.4f;
    track.humanize.seed = 1;
    return track;
}
