/*
 * Counts the note-ons of each channel, then fills the groups greedily, so that synthesisers
 * rendering side by side get similar amounts of work. Note-offs and channels out of range don't
 * count. Channels without notes are left out of a split result, while the single-group result
 * lists all channels.
 */
#include "synthgroups.h"

#include "audioformat.h"

#include <algorithm>
#include <numeric>

namespace synthgroups {

QList<QList<int>> balance(const QList<ScheduledEvent>& events, int maxGroups)
{
    using audioformat::kMidiChannels;
    qint64 notes[kMidiChannels] = {};
    for (const ScheduledEvent& e : events) {
        if (e.noteOn && e.channel >= 0 && e.channel < kMidiChannels)
            ++notes[e.channel];
    }
    QList<int> busy;
    for (int c = 0; c < kMidiChannels; ++c) {
        if (notes[c] > 0)
            busy.append(c);
    }
    const int groupCount = std::min(int(busy.size()), maxGroups);
    if (groupCount <= 1) {
        QList<int> every(kMidiChannels);
        std::iota(every.begin(), every.end(), 0);
        return {every};
    }

    // Ties go to the lower channel and the lower group: the result never varies.
    std::stable_sort(busy.begin(), busy.end(),
                     [&notes](int a, int b) { return notes[a] > notes[b]; });
    QList<QList<int>> groups(groupCount);
    QList<qint64> load(groupCount, 0);
    // With 50, 30 and 30 notes on channels 0, 1 and 2 and two groups, 0 and 1 open a group each
    // and 2 joins 1 (30 against 50): {0} and {1, 2}.
    for (int channel : busy) {
        const auto lightest = std::min_element(load.begin(), load.end()) - load.begin();
        groups[lightest].append(channel);
        load[lightest] += notes[channel];
    }
    for (QList<int>& group : groups)
        std::sort(group.begin(), group.end());
    // first() needs non-empty groups. There are at least as many busy channels as groups, and a
    // group still at load 0 is picked before a filled one.
    std::sort(groups.begin(), groups.end(),
              [](const QList<int>& a, const QList<int>& b) { return a.first() < b.first(); });
    return groups;
}

} // namespace synthgroups
