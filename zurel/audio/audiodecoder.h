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

    // Longest file `decode` accepts; a header may claim anything, the data decides.
    static constexpr int kMaxSeconds = 30 * 60;

    struct Result
    {
        QList<float> samples; // channels interleaved, nominally -1 to 1
        int sampleRate = 0;
        int channels = 0;
        bool ok = false;      // at least one frame was read
        QString error;        // why not, when not ok
    };

    // Reads the whole file, in chunks, refusing one longer than kMaxSeconds.
    static Result decode(const QString& path);
    // One sample per frame: the channels' average. Mono results come back as they are.
    static QList<float> toMono(const Result& result);
    // 16-bit PCM WAV with the given rate and channel count; samples beyond +-1 are clipped,
    // a trailing partial frame is dropped. Written beside the target and renamed when
    // complete, so a failure leaves any old file as it was. True when every frame was written.
    static bool writeWav(const QString& path, const QList<float>& samples, int sampleRate,
                         int channels, QString* error = nullptr);
};
