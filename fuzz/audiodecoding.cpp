// The voice-file decoder: any file libsndfile may take (WAV, FLAC, Ogg and the rest, under
// any name) decodes within the memory limit the run sets, into whole frames.
#include "fuzzsupport.h"

#include "zurel/audio/audiodecoder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzzsupport::workDir() + QStringLiteral("/toma.wav");
    fuzzsupport::writeInput(path, fuzzsupport::bytes(data, size));
    const AudioDecoder::Result result = AudioDecoder::decode(path);
    if (!result.ok)
        return 0;
    FUZZ_CHECK(result.channels >= 1 && result.sampleRate >= 1
                   && result.samples.size() % result.channels == 0,
               QStringLiteral("%1 samples, %2 channels").arg(result.samples.size()).arg(result.channels));
    const QList<float> mono = AudioDecoder::toMono(result);
    FUZZ_CHECK(mono.size() == result.samples.size() / result.channels,
               QStringLiteral("%1 mono samples").arg(mono.size()));
    return 0;
}
