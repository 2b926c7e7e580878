#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// The music editor's one way into the FluidSynth synthesiser: the General MIDI bank plus
// one custom bank per instrument id. A player whose synth could not be made stays inert.
// GUI thread only; in Realtime mode FluidSynth's driver thread renders the same synth and
// relies on FluidSynth's own thread-safe synth calls. A player made with Start::InBackground
// builds its synth and loads the General MIDI bank on a worker thread and stays inert until
// gmBankReady.
class SoundfontPlayer : public QObject
{
    Q_OBJECT

public:
    enum class Mode : int { Realtime = 0, OfflineRender = 1 };

    SoundfontPlayer(Mode mode, QObject* parent = nullptr);
    // Starts making the synth and loading `gmBankPath` on a worker thread: the bank is
    // about 150 MB and the window should not wait for it.
    SoundfontPlayer(Mode mode, const QString& gmBankPath, QObject* parent = nullptr);
    ~SoundfontPlayer() override;

    Mode mode() const { return m_mode; }
    // False when FluidSynth could not create the synth; every call then does nothing.
    bool hasSynth() const;
    // Realtime mode only: whether a sound driver came up (no error is reported otherwise).
    bool hasAudioDriver() const;

    // True from the background constructor until gmBankReady.
    bool isLoading() const { return m_loading; }

    // Loads the file again at every call; the last success is the General MIDI bank.
    bool loadGmBank(const QString& path);
    void selectGmProgram(int channel, int program);
    // Bank 128 of the General MIDI bank, or program 0 of bank 0 when it has no drum kit.
    void selectGmDrums(int channel);
    void setChannelVolume(int channel, float volume);
    void noteOn(int channel, int key, int velocity);
    void noteOff(int channel, int key);
    // A negative channel releases all 16.
    void allNotesOff(int channel);
    void allSoundOff();
    // `buffer` holds 2 * frames floats: left, right, left, ...
    bool renderFloat(float* buffer, int frames);

    bool instrumentBankLoaded(const QString& instrumentId) const;
    // Loads an instrument's bank once; later calls for the same id ignore the path.
    bool loadInstrumentBank(const QString& instrumentId, const QString& path);
    // Program 0 of bank 0 of the instrument's own bank.
    bool selectInstrumentBank(int channel, const QString& instrumentId);

    // Whether a player of this process holds the General MIDI bank at `path` (the path as
    // loaded, which is how FluidSynth's sample cache knows it): a load of it now shares
    // those samples instead of reading its own. Any thread.
    static bool holdsGmBank(const QString& path);

    // Controller 7 value for a 0..1 volume: truncated in single precision, then clamped.
    static int volumeToController(float volume);
    static int clampMidi(int value, int low, int high);

signals:
    // A General MIDI or custom bank file is missing or FluidSynth refused it.
    void bankLoadFailed(const QString& path);
    // The background load has ended: the player now has its synth (unless FluidSynth
    // could not make one) and, when `loaded`, the General MIDI bank.
    void gmBankReady(bool loaded);

private:
    struct Handles;
    struct BackgroundLoad;

    void takeBackgroundResult();

    const Mode m_mode;
    std::unique_ptr<Handles> m_fluid;
    std::shared_ptr<BackgroundLoad> m_background;
    bool m_loading = false;
    int m_gmSoundfontId = -1;
    QMap<QString, int> m_instrumentBanks; // instrument id -> SoundFont id, never removed
    QStringList m_heldGmBanks;            // counted in holdsGmBank until the player goes
};
