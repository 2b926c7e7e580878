#include "soundfontplayer.h"

#include "audioformat.h"

#include <QByteArray>
#include <QFileInfo>
#include <QHash>

#include <fluidsynth.h>

#include <algorithm>
#include <mutex>
#include <thread>

#ifdef ZUREL_SYNTH_LOADS_ON_ONE_THREAD
#include <omp.h>
#endif

namespace {

constexpr int kChannels = audioformat::kMidiChannels;
// The bank where SoundFont files keep their percussion kits.
constexpr int kDrumBank = 128;
constexpr int kVolumeController = 7;

// FluidSynth prints to the console by default; the editor logs nothing in normal use.
void silenceFluidSynthLog()
{
    // The log functions are global to the process, not part of a synth, so setting them once
    // serves every player.
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, nullptr, nullptr);
    });
}

// FluidSynth prepares a bank's samples on a team of OpenMP threads (one per core), which
// spin for a while after it: CPU time taken from everything else, and the load is no
// faster than on the loading thread alone (the export benchmark prints both). The team
// size belongs to each thread, so it is set before every load, unless the user set one.
void loadOnThisThreadOnly()
{
#ifdef ZUREL_SYNTH_LOADS_ON_ONE_THREAD
    if (qEnvironmentVariableIsEmpty("OMP_NUM_THREADS"))
        omp_set_num_threads(1);
#endif
}

// The General MIDI banks the players of the process hold, by path, with how many hold each.
class HeldBanks
{
public:
    static HeldBanks& instance()
    {
        static HeldBanks banks;
        return banks;
    }
    void hold(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count[path];
    }
    void release(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_count.find(path);
        if (found != m_count.end() && --found.value() <= 0)
            m_count.erase(found);
    }
    bool holds(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_count.contains(path);
    }

private:
    std::mutex m_mutex;
    QHash<QString, int> m_count;
};

struct SettingsDeleter
{
    void operator()(fluid_settings_t* settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter
{
    void operator()(fluid_synth_t* synth) const { delete_fluid_synth(synth); }
};
struct DriverDeleter
{
    void operator()(fluid_audio_driver_t* driver) const { delete_fluid_audio_driver(driver); }
};

int loadBankFile(fluid_synth_t* synth, const QString& path)
{
    if (!synth || !QFileInfo(path).isFile())
        return FLUID_FAILED;
    loadOnThisThreadOnly();
    return fluid_synth_sfload(synth, path.toUtf8().constData(), 0);
}

} // namespace

// Declared in this order so they are destroyed driver first, then synth, then settings.
struct SoundfontPlayer::Handles
{
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    std::unique_ptr<fluid_audio_driver_t, DriverDeleter> driver;

    // The settings and synth; the driver comes after, once there is something to render.
    static std::unique_ptr<Handles> make(Mode mode)
    {
        auto handles = std::make_unique<Handles>();
        handles->settings.reset(new_fluid_settings());
        if (!handles->settings)
            return handles;
        fluid_settings_t* settings = handles->settings.get();
        fluid_settings_setnum(settings, "synth.sample-rate", double(audioformat::kSampleRate));
        fluid_settings_setint(settings, "synth.midi-channels", kChannels);
        fluid_settings_setnum(settings, "synth.gain", 0.6);
        // Locking the samples in memory keeps a live player's sound from waiting on the
        // disk; an offline render only pays for it, twice (mlock on load, munlock at the end).
        if (mode == Mode::OfflineRender)
            fluid_settings_setint(settings, "synth.lock-memory", 0);
        handles->synth.reset(new_fluid_synth(settings));
        return handles;
    }

    void startDriver(Mode mode)
    {
        if (synth && mode == Mode::Realtime)
            driver.reset(new_fluid_audio_driver(settings.get(), synth.get()));
    }
};

// What the worker hands the player; the player takes it on its own thread.
struct SoundfontPlayer::BackgroundLoad
{
    std::mutex mutex;
    std::unique_ptr<Handles> handles;
    int gmSoundfontId = FLUID_FAILED;
    QString path;
    std::thread thread;
};

SoundfontPlayer::SoundfontPlayer(Mode mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
{
    silenceFluidSynthLog();
    m_fluid = Handles::make(m_mode);
    m_fluid->startDriver(m_mode);
}

SoundfontPlayer::SoundfontPlayer(Mode mode, const QString& gmBankPath, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
    , m_background(std::make_shared<BackgroundLoad>())
    , m_loading(true)
{
    silenceFluidSynthLog();
    m_background->path = gmBankPath;
    const std::shared_ptr<BackgroundLoad> load = m_background;
    load->thread = std::thread([this, load, mode] {
        std::unique_ptr<Handles> handles = Handles::make(mode);
        const int id = loadBankFile(handles->synth.get(), load->path);
        if (id >= 0)
            HeldBanks::instance().hold(load->path);
        handles->startDriver(mode);
        {
            const std::lock_guard<std::mutex> lock(load->mutex);
            load->handles = std::move(handles);
            load->gmSoundfontId = id;
        }
        // The destructor joins this thread before the player goes, so `this` is alive here.
        QMetaObject::invokeMethod(this, [this] { takeBackgroundResult(); }, Qt::QueuedConnection);
    });
}

SoundfontPlayer::~SoundfontPlayer()
{
    if (m_background && m_background->thread.joinable())
        m_background->thread.join();
    if (m_loading && m_background->gmSoundfontId >= 0)
        m_heldGmBanks.append(m_background->path);
    // Before the synth goes: a load from now on reads its own samples.
    for (const QString& path : std::as_const(m_heldGmBanks))
        HeldBanks::instance().release(path);
}

bool SoundfontPlayer::holdsGmBank(const QString& path)
{
    return HeldBanks::instance().holds(path);
}

void SoundfontPlayer::takeBackgroundResult()
{
    if (!m_loading)
        return;
    m_background->thread.join();
    m_fluid = std::move(m_background->handles);
    m_gmSoundfontId = m_background->gmSoundfontId;
    m_loading = false;
    const bool loaded = m_gmSoundfontId >= 0;
    if (loaded)
        m_heldGmBanks.append(m_background->path);
    else
        emit bankLoadFailed(m_background->path);
    emit gmBankReady(loaded);
}

bool SoundfontPlayer::hasSynth() const
{
    return m_fluid && m_fluid->synth;
}

bool SoundfontPlayer::hasAudioDriver() const
{
    return m_fluid && m_fluid->driver;
}

int SoundfontPlayer::clampMidi(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

int SoundfontPlayer::volumeToController(float volume)
{
    // Truncated, not rounded: 0.5 gives 63.5 and so 63. The range is checked before the conversion
    // because an out-of-range float to int is undefined.
    const float scaled = volume * 127.0f;
    if (!(scaled > 0.0f)) // also NaN
        return 0;
    if (scaled >= 127.0f)
        return 127;
    return int(scaled);
}

bool SoundfontPlayer::loadGmBank(const QString& path)
{
    const int id = hasSynth() ? loadBankFile(m_fluid->synth.get(), path) : FLUID_FAILED;
    if (id < 0) {
        emit bankLoadFailed(path);
        return false;
    }
    m_gmSoundfontId = id;
    HeldBanks::instance().hold(path);
    m_heldGmBanks.append(path);
    return true;
}

void SoundfontPlayer::selectGmProgram(int channel, int program)
{
    if (!hasSynth() || m_gmSoundfontId < 0)
        return;
    fluid_synth_program_select(m_fluid->synth.get(), channel, m_gmSoundfontId, 0,
                               clampMidi(program, 0, 127));
}

void SoundfontPlayer::selectGmDrums(int channel)
{
    if (!hasSynth() || m_gmSoundfontId < 0)
        return;
    fluid_synth_t* synth = m_fluid->synth.get();
    // A bank without a drum kit falls back to its first melodic program, so the channel still
    // sounds.
    if (fluid_synth_program_select(synth, channel, m_gmSoundfontId, kDrumBank, 0) != FLUID_OK)
        fluid_synth_program_select(synth, channel, m_gmSoundfontId, 0, 0);
}

void SoundfontPlayer::setChannelVolume(int channel, float volume)
{
    if (!hasSynth())
        return;
    fluid_synth_cc(m_fluid->synth.get(), channel, kVolumeController, volumeToController(volume));
}

void SoundfontPlayer::noteOn(int channel, int key, int velocity)
{
    if (!hasSynth())
        return;
    // Velocity 0 would act as a note-off.
    fluid_synth_noteon(m_fluid->synth.get(), channel, clampMidi(key, 0, 127),
                       clampMidi(velocity, 1, 127));
}

void SoundfontPlayer::noteOff(int channel, int key)
{
    if (!hasSynth())
        return;
    fluid_synth_noteoff(m_fluid->synth.get(), channel, clampMidi(key, 0, 127));
}

void SoundfontPlayer::allNotesOff(int channel)
{
    if (!hasSynth())
        return;
    // A negative channel stands for all 16.
    if (channel >= 0) {
        fluid_synth_all_notes_off(m_fluid->synth.get(), channel);
        return;
    }
    for (int c = 0; c < kChannels; ++c)
        fluid_synth_all_notes_off(m_fluid->synth.get(), c);
}

void SoundfontPlayer::allSoundOff()
{
    if (!hasSynth())
        return;
    // Cuts the sound at once, whereas allNotesOff() lets notes fade through their release.
    for (int c = 0; c < kChannels; ++c)
        fluid_synth_all_sounds_off(m_fluid->synth.get(), c);
}

bool SoundfontPlayer::renderFloat(float* buffer, int frames)
{
    if (!hasSynth() || !buffer || frames < 0)
        return false;
    // Both channels go into one interleaved buffer, left at indices 0, 2, 4 and right at 1, 3, 5,
    // so it must hold 2 * frames floats.
    return fluid_synth_write_float(m_fluid->synth.get(), frames, buffer, 0, 2, buffer, 1, 2)
           == FLUID_OK;
}

bool SoundfontPlayer::instrumentBankLoaded(const QString& instrumentId) const
{
    return m_instrumentBanks.contains(instrumentId);
}

bool SoundfontPlayer::loadInstrumentBank(const QString& instrumentId, const QString& path)
{
    if (!hasSynth())
        return false;
    if (m_instrumentBanks.contains(instrumentId))
        return true;
    const int id = loadBankFile(m_fluid->synth.get(), path);
    if (id < 0) {
        emit bankLoadFailed(path);
        return false;
    }
    m_instrumentBanks.insert(instrumentId, id);
    return true;
}

bool SoundfontPlayer::selectInstrumentBank(int channel, const QString& instrumentId)
{
    if (!hasSynth())
        return false;
    const auto found = m_instrumentBanks.constFind(instrumentId);
    if (found == m_instrumentBanks.cend())
        return false;
    // Only bank 0, program 0 of the file is used; if it has no such preset the result is false and
    // the caller can choose another sound.
    return fluid_synth_program_select(m_fluid->synth.get(), channel, found.value(), 0, 0)
           == FLUID_OK;
}
