/*
 * Builds a small SoundFont in memory and writes it out in one go. Preset, instrument and sample
 * share the same list index, which is how the records refer to each other. A first pass renders
 * the sine samples and notes their spans; a second fills the preset, instrument and sample tables
 * while counting generators and modulators. Terminal records then close the tables, and chunk()
 * and list() wrap everything into RIFF.
 */
#include "tinysoundfont.h"

#include <QByteArray>
#include <QSaveFile>

#include <cmath>

namespace testsupport {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSampleRate = 44100;
constexpr int kRootKey = 69;
constexpr int kMinimumSampleFrames = 4000;
// The format asks for 46 zero sample points after every sample.
constexpr int kSampleGuard = 46;

// SoundFont generator and modulator numbers.
constexpr quint16 kGenPan = 17;
constexpr quint16 kGenInstrument = 41;
constexpr quint16 kGenSampleId = 53;
constexpr quint16 kGenSampleModes = 54;
constexpr quint16 kGenInitialAttenuation = 48;
// Note-on velocity, concave, negative, unipolar: the source of the default velocity
// attenuation; an instrument modulator with the same identity and amount 0 cancels it.
constexpr quint16 kModVelocityConcaveNegative = 0x0502;

// Low byte first on every host, as RIFF demands: 0x0502 is written as 02 05.
void put16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

// Fills a fixed 20-byte field with at most 19 characters, so at least one zero ends the name;
// "Sine Piano" gets ten zeros.
void putName(QByteArray& out, const QString& name)
{
    QByteArray bytes = name.toLatin1().left(19);
    bytes.append(QByteArray(20 - bytes.size(), '\0'));
    out.append(bytes);
}

// The size field leaves out the pad byte that keeps the next chunk on an even offset: 5 data bytes
// give size 5 but 14 bytes in all.
QByteArray chunk(const char* id, const QByteArray& data)
{
    QByteArray out(id, 4);
    put32(out, quint32(data.size()));
    out.append(data);
    if (data.size() % 2 != 0)
        out.append('\0');
    return out;
}

QByteArray list(const char* type, const QByteArray& chunks)
{
    return chunk("LIST", QByteArray(type, 4) + chunks);
}

// Here the padding belongs to the text and counts in the chunk size: "Tiny test bank" has 14
// characters, 15 with its zero, and is stored as 16 bytes.
QByteArray zeroTerminated(const char* text)
{
    QByteArray bytes(text);
    bytes.append('\0');
    if (bytes.size() % 2 != 0)
        bytes.append('\0');
    return bytes;
}

// Positions in frames, not bytes, within the shared sample data; `end` is one past the last sine
// point and leaves out the guard.
struct SampleSpan
{
    quint32 start = 0;
    quint32 end = 0;
};

} // namespace

QList<TinyPreset> tinyGmPresets()
{
    TinyPreset piano;
    piano.name = QStringLiteral("Sine Piano");
    piano.bank = 0;
    piano.program = 0;
    piano.periodFrames = 100;
    TinyPreset drums;
    drums.name = QStringLiteral("Sine Drums");
    drums.bank = 128;
    drums.program = 0;
    drums.periodFrames = 40;
    return {piano, drums};
}

bool writeTinySoundFont(const QString& path, const QList<TinyPreset>& presets, QString* error)
{
    QByteArray samples;
    QList<SampleSpan> spans;
    quint32 frame = 0;
    for (const TinyPreset& preset : presets) {
        // The lower bound of 2 also keeps a zero period from dividing by zero below.
        const int period = qMax(2, preset.periodFrames);
        // Rounds up to whole periods so that the loop joins without a click: a period of 30 gives
        // 134 periods, 4020 frames.
        const int periods = (kMinimumSampleFrames + period - 1) / period;
        SampleSpan span;
        span.start = frame;
        for (int i = 0; i < periods * period; ++i) {
            // Half of full scale, a peak of about 16384. The cast through qint16 keeps the sign
            // bits of negative values.
            const double value = 0.5 * std::sin(2.0 * kPi * i / period);
            put16(samples, quint16(qint16(std::lround(value * 32767.0))));
        }
        frame += quint32(periods * period);
        span.end = frame;
        for (int i = 0; i < kSampleGuard; ++i)
            put16(samples, 0);
        // The guard counts towards the next start: after a sample at 0 to 4000 the next one begins
        // at 4046.
        frame += kSampleGuard;
        spans.append(span);
    }

    QByteArray info;
    {
        QByteArray version;
        put16(version, 2);
        put16(version, 1);
        info += chunk("ifil", version);
        info += chunk("isng", zeroTerminated("EMU8000"));
        info += chunk("INAM", zeroTerminated("Tiny test bank"));
    }

    const quint16 count = quint16(presets.size());
    QByteArray phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    quint16 presetGens = 0;
    quint16 instGens = 0;
    quint16 instMods = 0;
    for (int i = 0; i < presets.size(); ++i) {
        const TinyPreset& preset = presets.at(i);
        putName(phdr, preset.name);
        put16(phdr, quint16(preset.program));
        put16(phdr, quint16(preset.bank));
        // Index of the preset's first zone, equal to i because each preset has exactly one.
        put16(phdr, quint16(i));
        put32(phdr, 0);
        put32(phdr, 0);
        put32(phdr, 0);

        // The zone stores where its generators start, so the count must be written before it is
        // raised.
        put16(pbag, presetGens);
        put16(pbag, 0);
        // The instrument generator has to be the last one in a preset zone.
        put16(pgen, kGenInstrument);
        put16(pgen, quint16(i));
        ++presetGens;

        putName(inst, preset.name);
        put16(inst, quint16(i));

        put16(ibag, instGens);
        put16(ibag, instMods);
        // Pan goes before the sample id, which must end the zone. The zone thus has three
        // generators with a pan and two without, and instGens must match or later zones would
        // start at the wrong record.
        if (preset.pan != 0) {
            put16(igen, kGenPan);
            put16(igen, quint16(qint16(preset.pan)));
            ++instGens;
        }
        put16(igen, kGenSampleModes);
        put16(igen, 1); // loop continuously
        put16(igen, kGenSampleId);
        put16(igen, quint16(i));
        instGens += 2;

        put16(imod, kModVelocityConcaveNegative);
        put16(imod, kGenInitialAttenuation);
        put16(imod, 0);
        put16(imod, 0);
        put16(imod, 0);
        ++instMods;

        putName(shdr, preset.name);
        // Sample start and end, then loop start and end: the loop spans the whole sample.
        put32(shdr, spans.at(i).start);
        put32(shdr, spans.at(i).end);
        put32(shdr, spans.at(i).start);
        put32(shdr, spans.at(i).end);
        put32(shdr, kSampleRate);
        shdr.append(char(kRootKey));
        shdr.append('\0');
        put16(shdr, 0);
        put16(shdr, 1); // mono sample
    }
    // Terminal records.
    putName(phdr, QStringLiteral("EOP"));
    put16(phdr, 0);
    put16(phdr, 0);
    // A preset's zones run up to the index in the next record, so this one closes the last preset.
    put16(phdr, count);
    put32(phdr, 0);
    put32(phdr, 0);
    put32(phdr, 0);
    put16(pbag, presetGens);
    put16(pbag, 0);
    // No preset has modulators, so the table holds just its 10-byte terminal record.
    pmod.append(QByteArray(10, '\0'));
    put32(pgen, 0);
    putName(inst, QStringLiteral("EOI"));
    put16(inst, count);
    put16(ibag, instGens);
    put16(ibag, instMods);
    imod.append(QByteArray(10, '\0'));
    put32(igen, 0);
    putName(shdr, QStringLiteral("EOS"));
    // With the 20-byte name this fills up the 46 bytes of a sample record.
    shdr.append(QByteArray(26, '\0'));

    const QByteArray pdta = chunk("phdr", phdr) + chunk("pbag", pbag) + chunk("pmod", pmod)
                            + chunk("pgen", pgen) + chunk("inst", inst) + chunk("ibag", ibag)
                            + chunk("imod", imod) + chunk("igen", igen) + chunk("shdr", shdr);
    const QByteArray body = QByteArray("sfbk", 4) + list("INFO", info)
                            + list("sdta", chunk("smpl", samples)) + list("pdta", pdta);
    const QByteArray file = chunk("RIFF", body);

    QSaveFile out(path);
    // QSaveFile writes to a temporary file and replaces `path` only in commit(), so a failure
    // before that leaves an existing file as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.flush()
        || !out.commit()) {
        if (error)
            *error = out.errorString();
        out.cancelWriting();
        return false;
    }
    return true;
}

} // namespace testsupport
