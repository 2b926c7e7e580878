#pragma once

#include "zurel/model/audiotrack.h"
#include "zurel/model/harmonytrack.h"
#include "zurel/model/humanizesettings.h"
#include "zurel/model/loopblock.h"
#include "zurel/model/melodyblock.h"
#include "zurel/model/noteevent.h"
#include "zurel/model/timesignature.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <memory>

class Project;

// Records, songs and files shared by the model's tests.
namespace songfixtures {

// Records with the fields a test sets; the others keep their defaults.
NoteEvent note(double start, int pitch = 60, double duration = 1.0, int velocity = 100);
MelodyBlock melody(double start, double duration, const QList<NoteEvent>& notes = {});
LoopBlock loop(double start, double duration);
AudioClip clip(double offset, double duration);
HarmonyDegreeEvent chord(int degree, double start, double duration,
                         ChordExtension extension = ChordExtension::Triad);
HarmonyBlock bar(int barIndex, const QList<HarmonyDegreeEvent>& events = {});
TimeSignature meter(int numerator, int denominator, bool compound = false);
HumanizeSettings settings(float intensity, quint32 seed, bool enabled = true);

// The object of a JSON text; warns when the text is not an object.
QJsonObject parse(const QByteArray& text);
// A new project read from a JSON text.
std::unique_ptr<Project> read(const QByteArray& text);
// The object as the project store writes it: indented UTF-8.
QByteArray indented(const QJsonObject& object);

// A song in which every field of every record differs from its default, with a third
// track and a second voice track that mix defaults in, so no field can be written as a
// constant.
void fillEveryField(Project& p);

// Checks, with QTest, that the project holds what a new one holds in every field but its
// note tracks, which callers check as their case needs. A caller returns after it when
// QTest::currentTestFailed().
void verifyNewProjectExceptTracks(const Project& project);

} // namespace songfixtures
