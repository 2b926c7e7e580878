/*
 * Plays a fixed set of channels through an offline synthesiser, in spans that end where the next
 * note falls. The constructor filters the events and turns their beats into frames, load makes the
 * synthesiser and applies the set-up, and each render call continues where the last one ended,
 * since m_pos and m_next carry over. Nothing moves them back, so an object renders its song once,
 * in order.
 */
#include "channelgrouprenderer.h"

#include "channelplan.h"
#include "songrender/songevent.h"
#include "soundfontplayer.h"

#include <algorithm>

namespace {

// FluidSynth is asked for at most this many frames at once.
constexpr qint64 kRenderBlockFrames = 4096;

quint32 channelBit(int channel)
{
    // A channel outside 0 to 31 gets no bit, so its events match no group and the shift stays
    // defined.
    return channel >= 0 && channel < 32 ? quint32(1) << channel : 0;
}

} // namespace

ChannelGroupRenderer::ChannelGroupRenderer(const QList<int>& channels,
                                           const QList<ScheduledEvent>& events, qint64 frames,
                                           double framesPerBeat)
{
    // Truncated toward zero; before the start is at the start, past the end at the end.
    auto frameOf = [&](double beat) {
        const double at = beat * framesPerBeat;
        return at < double(frames) ? (at > 0 ? qint64(at) : 0) : frames;
    };
    for (int channel : channels)
        m_channels |= channelBit(channel);
    for (const ScheduledEvent& e : events) {
        if (m_channels & channelBit(e.channel))
            m_notes.append({frameOf(e.beat), e.noteOn, e.channel, e.key, e.velocity});
    }
}

ChannelGroupRenderer::~ChannelGroupRenderer() = default;

ChannelGroupRenderer::Load ChannelGroupRenderer::load(const QString& soundfontPath,
                                                      const InstrumentLibrary* instruments,
                                                      const QList<SongEvent>& setup)
{
    m_player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    if (!m_player->hasSynth())
        return Load::NoSynth;
    // The player is kept on this path, so render can still be called after NoBank.
    if (!m_player->loadGmBank(soundfontPath))
        return Load::NoBank;
    QList<SongEvent> own;
    for (const SongEvent& e : setup) {
        if (m_channels & channelBit(e.channel))
            own.append(e);
    }
    channelplan::applySetup(*m_player, instruments, own);
    return Load::Loaded;
}

void ChannelGroupRenderer::release()
{
    m_player.reset();
}

bool ChannelGroupRenderer::render(float* stereo, qint64 frames)
{
    if (!m_player)
        return false;
    const qint64 start = m_pos;
    const qint64 end = start + frames;
    while (m_pos < end) {
        qint64 target = end;
        while (m_next < m_notes.size()) {
            const Note& note = m_notes.at(m_next);
            // Notes due by now are all sent before more sound is made. At frame 1000, with notes
            // at 1000, 1000 and 1500, two are sent and the span ends at 1500.
            if (note.frame > m_pos) {
                target = std::min(target, note.frame);
                break;
            }
            if (note.on)
                m_player->noteOn(note.channel, note.key, note.velocity);
            else
                m_player->noteOff(note.channel, note.key);
            ++m_next;
        }
        // Always at least 1, as the target lies past m_pos, so the loop advances. A gap of 10000
        // frames is rendered as 4096, 4096 and 1808.
        const qint64 n = std::min(target - m_pos, kRenderBlockFrames);
        if (!m_player->renderFloat(stereo + 2 * (m_pos - start), int(n)))
            return false;
        m_pos += n;
    }
    return true;
}
