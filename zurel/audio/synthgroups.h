#pragma once

#include "scheduledevent.h"

#include <QList>

// Which MIDI channels of a song share a synthesiser when its audio is rendered on several.
// The grouping follows from the song alone, never from the machine, so that the file comes
// out the same on any machine that renders on several.
namespace synthgroups {

// At most `maxGroups` groups of the channels that have notes, balanced by their note counts
// (the busiest channel first, each into the group with the fewest notes so far), each
// group's channels ascending and the groups in the order of their first channel. When at
// most one channel has notes, or `maxGroups` is 1: one group of all 16 channels.
QList<QList<int>> balance(const QList<ScheduledEvent>& events, int maxGroups);

} // namespace synthgroups
