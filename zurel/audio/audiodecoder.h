#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

// Audio files through libsndfile: any file it reads becomes float samples, and float
// samples become 16-bit PCM WAV files.
class AudioDecoder
{
    Q_DECLARE_TR_FUNCTIONS(AudioDecoder)

public:
    AudioDecoder() = delete;

    // Longest file `decode` accepts, at its own rate.
    static constexpr int kMaxSeconds = 30 * 60;
    // Most samples `decode` holds: 30 minutes of stereo at 48000 Hz (691 MB of floats),
    // whatever the rate and channel count.
    static constexpr qint64 kMaxSamples = qint64(kMaxSeconds) * 48000 * 2;

    struct Result
    {
        QList<float> samples; // channels interleaved, nominally -1 to 1
        int sampleRate = 0;
        int channels = 0;
        bool ok = false;      // at least one frame was read
        QString error;        // why not, when not ok: a Spanish clause, no final stop
    };

    // Reads the whole file in blocks. A file longer than kMaxSeconds or holding more than
    // kMaxSamples is refused ("es demasiado largo"): first by what its header claims,
    // before anything is allocated, then by what its data holds. The other reasons: "no
    // existe", "es una carpeta", "no hay permiso para leerlo", "archivo vacío" (no bytes,
    // or no frames), "formato no reconocido", "está dañado"; never libsndfile's English.
    static Result decode(const QString& path);
    // One sample per frame: the channels' average. Mono results come back as they are.
    static QList<float> toMono(const Result& result);
    // 16-bit PCM WAV with the given rate and channel count; samples beyond +-1 are clipped,
    // a trailing partial frame is dropped. Written beside the target and renamed when
    // complete, so a failure leaves any old file as it was. True when every frame was written.
    static bool writeWav(const QString& path, const QList<float>& samples, int sampleRate,
                         int channels, QString* error = nullptr);

private:
    // Why libsndfile could not open the file, from the file system and its error code.
    static QString openFailure(const QString& path, int code);
};
