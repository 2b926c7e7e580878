/*
 * Checks musical key arithmetic with tables of inputs and exact results: scales and note names,
 * pitches moved into a key or onto a chord, chord notes and Roman numeral labels. Qt Test runs a
 * slot ending in _data to fill the rows, then calls the slot of the same name without that suffix
 * once per row. That slot fetches the columns by name, makes the call and compares. Rows share
 * only constant keys, so none depends on another. Many rows pass negative, oversized, INT_MIN or
 * INT_MAX values, because such input has to be reduced into range rather than rejected.
 */
#include "zurel/model/chordmapper.h"
#include "zurel/model/chordvoicer.h"
#include "zurel/model/keysignature.h"

#include <QTest>

#include <climits>

namespace {

// The root is stored as given, so a row can pass 14, -1 or INT_MAX and leave the reduction to the
// code under test.
KeySignature key(int root, KeyMode mode)
{
    KeySignature k;
    k.rootPitchClass = root;
    k.mode = mode;
    return k;
}

// These four keys hold the same seven pitch classes and differ in which one comes first, so their
// rows tell root and mode handling apart from the choice of notes.
const KeySignature kCMajor = key(0, KeyMode::Major);
const KeySignature kAMinor = key(9, KeyMode::Minor);
const KeySignature kDDorian = key(2, KeyMode::Dorian);
const KeySignature kFLydian = key(5, KeyMode::Lydian);

// Extensions travel through the tables as int.
const int kTriad = int(ChordExtension::Triad);
const int kSeventh = int(ChordExtension::Seventh);
const int kNinth = int(ChordExtension::Ninth);

} // namespace

class TestTheory : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name, so a test and its _data slot must be renamed together.
    void scalePitchClasses_key_givesSevenClassesRootFirst_data();
    void scalePitchClasses_key_givesSevenClassesRootFirst();
    void degreeOfPitchClass_anyInteger_givesDegreeOrZero_data();
    void degreeOfPitchClass_anyInteger_givesDegreeOrZero();
    void names_anyInteger_reducedIntoOctave_data();
    void names_anyInteger_reducedIntoOctave();

    void transposeToKey_pitch_addsRootFoldedIntoMidi_data();
    void transposeToKey_pitch_addsRootFoldedIntoMidi();
    void mapPitch_patternPitch_movesToKeyAndChord_data();
    void mapPitch_patternPitch_movesToKeyAndChord();

    void chordPitches_degree_stacksThirds_data();
    void chordPitches_degree_stacksThirds();
    void chordPitchClasses_degree_givesDistinctClasses_data();
    void chordPitchClasses_degree_givesDistinctClasses();
    void degreeLabel_degreeAndMode_givesRomanNumeral_data();
    void degreeLabel_degreeAndMode_givesRomanNumeral();
};

void TestTheory::scalePitchClasses_key_givesSevenClassesRootFirst_data()
{
    QTest::addColumn<KeySignature>("signature");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("C major") << kCMajor << QList<int>{0, 2, 4, 5, 7, 9, 11};
    // The list runs upwards from the root and is not sorted: the seventh note is 2 + 11 = 13,
    // which reduces to 1 and still comes last.
    QTest::newRow("D major") << key(2, KeyMode::Major) << QList<int>{2, 4, 6, 7, 9, 11, 1};
    QTest::newRow("A minor") << kAMinor << QList<int>{9, 11, 0, 2, 4, 5, 7};
    QTest::newRow("D dorian") << kDDorian << QList<int>{2, 4, 5, 7, 9, 11, 0};
    QTest::newRow("F lydian") << kFLydian << QList<int>{5, 7, 9, 11, 0, 2, 4};
    QTest::newRow("unknown mode acts as major") << key(0, KeyMode(9))
                                                << QList<int>{0, 2, 4, 5, 7, 9, 11};
    QTest::newRow("root 14 acts as D") << key(14, KeyMode::Major)
                                       << QList<int>{2, 4, 6, 7, 9, 11, 1};
    // In C++ -1 % 12 is -1, so a plain remainder is not enough here; the root has to become 11.
    QTest::newRow("root -1 acts as B") << key(-1, KeyMode::Major)
                                       << QList<int>{11, 1, 3, 4, 6, 8, 10};
    // INT_MAX is 12 * 178956970 + 7, hence G. Adding a scale step to the unreduced root would
    // overflow int, so this row also fixes the order: reduce first or use a wider type.
    QTest::newRow("root INT_MAX acts as G") << key(INT_MAX, KeyMode::Major)
                                            << QList<int>{7, 9, 11, 0, 2, 4, 6};
    // The remainder of INT_MIN by 12 is -8, and adding 12 gives 4, hence E.
    QTest::newRow("root INT_MIN acts as E") << key(INT_MIN, KeyMode::Major)
                                            << QList<int>{4, 6, 8, 9, 11, 1, 3};
}

void TestTheory::scalePitchClasses_key_givesSevenClassesRootFirst()
{
    // The name and type given to QFETCH must match a column added in the _data slot.
    QFETCH(KeySignature, signature);
    QFETCH(QList<int>, expected);

    // Comparing whole lists checks the length and the order as well as the values.
    QCOMPARE(signature.scalePitchClasses(), expected);
}

void TestTheory::degreeOfPitchClass_anyInteger_givesDegreeOrZero_data()
{
    QTest::addColumn<KeySignature>("signature");
    QTest::addColumn<int>("pitchClass");
    QTest::addColumn<int>("expected");

    const KeySignature dMajor = key(2, KeyMode::Major);
    QTest::newRow("D major: 6 is degree 3") << dMajor << 6 << 3;
    // 0 can stand for "outside the scale" because degrees count from 1.
    QTest::newRow("D major: 5 is outside") << dMajor << 5 << 0;
    // -10 + 12 is 2, the root of D major, so the degree is 1.
    QTest::newRow("D major: -10 is D") << dMajor << -10 << 1;
    QTest::newRow("D major: 1 is degree 7") << dMajor << 1 << 7;
    QTest::newRow("D major: 14 is D") << dMajor << 14 << 1;
    QTest::newRow("C major: -1 is B") << kCMajor << -1 << 7;
    QTest::newRow("C major: 13 is outside") << kCMajor << 13 << 0;
    // Pitch class 0 is valid input and must not be confused with the result 0: A minor starts 9,
    // 11, 0, so it is degree 3.
    QTest::newRow("A minor: 0 is degree 3") << kAMinor << 0 << 3;
    QTest::newRow("F lydian: 11 is degree 4") << kFLydian << 11 << 4;
    QTest::newRow("C major: INT_MIN is E") << kCMajor << INT_MIN << 3;
    QTest::newRow("C major: INT_MAX is G") << kCMajor << INT_MAX << 5;
    // Here the root needs reducing too: -3 becomes 9, and A major starts 9, 11, 1.
    QTest::newRow("root -3 acts as A major: 1 is degree 3") << key(-3, KeyMode::Major) << 1 << 3;
}

void TestTheory::degreeOfPitchClass_anyInteger_givesDegreeOrZero()
{
    QFETCH(KeySignature, signature);
    QFETCH(int, pitchClass);
    QFETCH(int, expected);

    QCOMPARE(signature.degreeOfPitchClass(pitchClass), expected);
}

void TestTheory::names_anyInteger_reducedIntoOctave_data()
{
    QTest::addColumn<int>("pitchClass");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<QString>("solfege");

    const char* const letters[12] = {"C", "C#", "D", "D#", "E", "F",
                                     "F#", "G", "G#", "A", "A#", "B"};
    const char* const solfege[12] = {"Do", "Do#", "Re", "Re#", "Mi", "Fa",
                                     "Fa#", "Sol", "Sol#", "La", "La#", "Si"};
    for (int pc = 0; pc < 12; ++pc) {
        QTest::addRow("pitch class %d", pc)
            << pc << QString::fromLatin1(letters[pc]) << QString::fromLatin1(solfege[pc]);
    }
    QTest::newRow("13") << 13 << QStringLiteral("C#") << QStringLiteral("Do#");
    QTest::newRow("-1") << -1 << QStringLiteral("B") << QStringLiteral("Si");
    // A negative multiple of 12 has remainder 0. Code that adds 12 to the remainder of any
    // negative input would get 12 here, one past the end of a twelve-name table.
    QTest::newRow("-12") << -12 << QStringLiteral("C") << QStringLiteral("Do");
    QTest::newRow("-13") << -13 << QStringLiteral("B") << QStringLiteral("Si");
    QTest::newRow("127") << 127 << QStringLiteral("G") << QStringLiteral("Sol");
    QTest::newRow("INT_MIN") << INT_MIN << QStringLiteral("E") << QStringLiteral("Mi");
    QTest::newRow("INT_MAX") << INT_MAX << QStringLiteral("G") << QStringLiteral("Sol");
}

void TestTheory::names_anyInteger_reducedIntoOctave()
{
    QFETCH(int, pitchClass);
    QFETCH(QString, letter);
    QFETCH(QString, solfege);

    QCOMPARE(KeySignature::letterName(pitchClass), letter);
    QCOMPARE(KeySignature::solfegeName(pitchClass), solfege);
}

void TestTheory::transposeToKey_pitch_addsRootFoldedIntoMidi_data()
{
    QTest::addColumn<int>("pitch");
    QTest::addColumn<KeySignature>("signature");
    QTest::addColumn<int>("expected");

    QTest::newRow("60 in G") << 60 << key(7, KeyMode::Major) << 67;
    // 125 + 5 = 130 is above 127, so the result drops by whole octaves to 118 and keeps its pitch
    // class.
    QTest::newRow("125 in F folds down") << 125 << key(5, KeyMode::Major) << 118;
    QTest::newRow("-3 in C folds up") << -3 << kCMajor << 9;
    QTest::newRow("127 in C stays") << 127 << kCMajor << 127;
    QTest::newRow("128 in C folds down") << 128 << kCMajor << 116;
    QTest::newRow("0 in C stays") << 0 << kCMajor << 0;
    QTest::newRow("-12 in C folds to 0") << -12 << kCMajor << 0;
    // 131 + 11 = 142, and one octave down is 130, still too high; folding has to go on to 118.
    QTest::newRow("131 in B folds two octaves") << 131 << key(11, KeyMode::Major) << 118;
    QTest::newRow("mode does not matter") << 60 << key(7, KeyMode::Lydian) << 67;
    // The root is added unreduced: with 7 in its place the result would be 67. The exact sum has
    // pitch class 7 and lies far above the range, so it folds to the highest such pitch, 127. The
    // sum doesn't fit in an int.
    QTest::newRow("root INT_MAX") << 60 << key(INT_MAX, KeyMode::Major) << 127;
    QTest::newRow("root INT_MIN") << 60 << key(INT_MIN, KeyMode::Major) << 4;
    QTest::newRow("pitch and root INT_MAX") << INT_MAX << key(INT_MAX, KeyMode::Major) << 122;
    // The classes add up to 4 + 4 = 8, and a sum far below 0 folds up to the lowest pitch of that
    // class.
    QTest::newRow("pitch and root INT_MIN") << INT_MIN << key(INT_MIN, KeyMode::Major) << 8;
}

void TestTheory::transposeToKey_pitch_addsRootFoldedIntoMidi()
{
    QFETCH(int, pitch);
    QFETCH(KeySignature, signature);
    QFETCH(int, expected);

    QCOMPARE(ChordMapper::transposeToKey(pitch, signature), expected);
}

void TestTheory::mapPitch_patternPitch_movesToKeyAndChord_data()
{
    QTest::addColumn<int>("pitch");
    QTest::addColumn<KeySignature>("signature");
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("expected");

    // Patterns are written in C major, so E is the third. The third of the G chord is B, and 71
    // would be 7 above 64, so the octave below is taken. In these rows the result lies from 5
    // below to 6 above the pitch transposed to the key, before folding into 0 to 127.
    QTest::newRow("C major V: E drops to the B below") << 64 << kCMajor << 5 << 59;
    QTest::newRow("A minor i: C to A") << 60 << kAMinor << 1 << 69;
    // The third follows the mode: 64 + 9 = 73 would be C#, but A minor has C, so the result is 72.
    QTest::newRow("A minor i: E to C") << 64 << kAMinor << 1 << 72;
    // A pitch outside C major has no scale step to follow, so it keeps its semitone distance from
    // the chord root: 61 is 1 above C, and 63 is 1 above D.
    QTest::newRow("C major ii: chromatic 61 keeps its distance") << 61 << kCMajor << 2 << 63;
    QTest::newRow("C major IV: G to C") << 67 << kCMajor << 4 << 72;
    // Degrees outside 1 to 7 stand for no chord, and the result is the same as from
    // transposeToKey.
    QTest::newRow("G major degree 0 transposes") << 60 << key(7, KeyMode::Major) << 0 << 67;
    QTest::newRow("G major degree 8 transposes") << 60 << key(7, KeyMode::Major) << 8 << 67;
    QTest::newRow("G major degree -1 transposes") << 60 << key(7, KeyMode::Major) << -1 << 67;

    // E, a pattern third, over every chord of each mode.
    const QList<int> cMajorE = {64, 65, 67, 69, 59, 60, 62};
    // The fifth entry stays high, unlike in C major: 64 transposes to 73, and G at 79 is just 6
    // above it. For the sixth, A at 81 would be 8 above, so 69 is used.
    const QList<int> aMinorE = {72, 74, 76, 77, 79, 69, 71};
    const QList<int> dDorianE = {65, 67, 69, 71, 72, 62, 64};
    const QList<int> fLydianE = {69, 71, 72, 74, 64, 65, 67};
    for (int degree = 1; degree <= 7; ++degree) {
        QTest::addRow("C major degree %d: E", degree)
            << 64 << kCMajor << degree << cMajorE[degree - 1];
        QTest::addRow("A minor degree %d: E", degree)
            << 64 << kAMinor << degree << aMinorE[degree - 1];
        QTest::addRow("D dorian degree %d: E", degree)
            << 64 << kDDorian << degree << dDorianE[degree - 1];
        QTest::addRow("F lydian degree %d: E", degree)
            << 64 << kFLydian << degree << fLydianE[degree - 1];
    }

    QTest::newRow("C major iii: chromatic 61") << 61 << kCMajor << 3 << 65;
    // 70 is 10 above C, and 10 above the chord root E at 64 is 74, although that is not in line
    // with a scale step.
    QTest::newRow("C major iii: chromatic 70") << 70 << kCMajor << 3 << 74;
    QTest::newRow("A minor III: chromatic 61") << 61 << kAMinor << 3 << 73;
    QTest::newRow("A minor III: chromatic 70") << 70 << kAMinor << 3 << 82;
    QTest::newRow("D dorian III: chromatic 61") << 61 << kDDorian << 3 << 66;
    // 6 above the chord root A at 69 is 75, which is 7 above the transposed pitch 68, so it drops
    // to 63.
    QTest::newRow("D dorian v: chromatic 66") << 66 << kDDorian << 5 << 63;
    QTest::newRow("F lydian iii: chromatic 70") << 70 << kFLydian << 3 << 79;
    QTest::newRow("F lydian V: chromatic 66") << 66 << kFLydian << 5 << 66;
    QTest::newRow("C lydian iv: exactly 6 above stays above") << 60 << key(0, KeyMode::Lydian)
                                                               << 4 << 66;

    // Octaves are counted from 60 and must round down: 59 is the seventh step of the octave below,
    // not step -1 of octave 0. On ii that step becomes C, at 60.
    QTest::newRow("C major ii: 59 lies in octave -1") << 59 << kCMajor << 2 << 60;
    QTest::newRow("C major ii: 47 lies in octave -2") << 47 << kCMajor << 2 << 48;
    QTest::newRow("C major ii: 48") << 48 << kCMajor << 2 << 50;
    QTest::newRow("C major ii: 36") << 36 << kCMajor << 2 << 38;
    QTest::newRow("C major ii: 84") << 84 << kCMajor << 2 << 86;
    QTest::newRow("unknown mode acts as major") << 64 << key(0, KeyMode(6)) << 5 << 59;

    // G at 7 is more than 6 above 0, so the nearest choice is -5; only then does folding lift it
    // back to 7.
    QTest::newRow("0 on V folds up") << 0 << kCMajor << 5 << 7;
    QTest::newRow("-5 on I folds up") << -5 << kCMajor << 1 << 7;
    // The fifth of the vii chord lands on 148, 10 above the transposed 138, so it drops to 136 and
    // then folds to 124.
    QTest::newRow("127 in B on vii folds down") << 127 << key(11, KeyMode::Major) << 7 << 124;
    QTest::newRow("125 in B on I folds down") << 125 << key(11, KeyMode::Major) << 1 << 124;

    QTest::newRow("root INT_MAX on I") << 60 << key(INT_MAX, KeyMode::Major) << 1 << 127;
    QTest::newRow("root INT_MAX on V") << 60 << key(INT_MAX, KeyMode::Major) << 5 << 122;
    QTest::newRow("root INT_MIN on I") << 60 << key(INT_MIN, KeyMode::Major) << 1 << 4;
    QTest::newRow("pitch INT_MIN on iii") << INT_MIN << kCMajor << 3 << 7;
    QTest::newRow("pitch INT_MAX on iii") << INT_MAX << kCMajor << 3 << 119;
    // INT_MAX is a G, the fifth; on vii that is F, class 5, and the root adds 7, giving class 0.
    // The highest such pitch is 120.
    QTest::newRow("pitch and root INT_MAX on vii") << INT_MAX << key(INT_MAX, KeyMode::Major)
                                                   << 7 << 120;
    QTest::newRow("pitch and root INT_MIN, minor vi") << INT_MIN << key(INT_MIN, KeyMode::Minor)
                                                      << 6 << 4;
}

void TestTheory::mapPitch_patternPitch_movesToKeyAndChord()
{
    QFETCH(int, pitch);
    QFETCH(KeySignature, signature);
    QFETCH(int, degree);
    QFETCH(int, expected);

    QCOMPARE(ChordMapper::mapPitch(pitch, signature, degree), expected);
}

void TestTheory::chordPitches_degree_stacksThirds_data()
{
    QTest::addColumn<KeySignature>("signature");
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("extension");
    QTest::addColumn<int>("octave");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("C major I") << kCMajor << 1 << kTriad << 4
                               << QList<int>{48, 52, 55};
    // Octave 4 starts at 48 here, so G is 48 + 7 = 55, and each further note skips one scale step.
    QTest::newRow("C major V7") << kCMajor << 5 << kSeventh << 4
                                << QList<int>{55, 59, 62, 65};
    QTest::newRow("C major ii9") << kCMajor << 2 << kNinth << 4
                                 << QList<int>{50, 53, 57, 60, 64};
    QTest::newRow("C major vii9") << kCMajor << 7 << kNinth << 4
                                  << QList<int>{59, 62, 65, 69, 72};
    QTest::newRow("A minor i") << kAMinor << 1 << kTriad << 4
                               << QList<int>{57, 60, 64};
    QTest::newRow("C major I at octave 5") << kCMajor << 1 << kTriad << 5
                                           << QList<int>{60, 64, 67};
    QTest::newRow("unknown extension is a triad") << kCMajor << 1 << 7 << 4
                                                  << QList<int>{48, 52, 55};
    QTest::newRow("octave -1 folds up") << kCMajor << 1 << kTriad << -1
                                        << QList<int>{0, 4, 7};
    // Notes fold one by one: 127 fits, while 131 and 134 drop to 119 and 122. The root stays first
    // in the list though it is no longer the lowest note.
    QTest::newRow("octave 10 folds the top down") << kCMajor << 5 << kTriad << 10
                                                  << QList<int>{127, 119, 122};
    QTest::newRow("root INT_MAX") << key(INT_MAX, KeyMode::Major) << 1 << kTriad
                                  << 4 << QList<int>{127, 119, 122};
    // Each note folds up to the lowest pitch of its own class, so the seventh, 3, ends up below
    // the root, 4.
    QTest::newRow("root INT_MIN") << key(INT_MIN, KeyMode::Major) << 1 << kNinth
                                  << 4 << QList<int>{4, 8, 11, 3, 6};
    // An invalid degree gives an empty list, unlike mapPitch, which still returns a transposed
    // pitch.
    QTest::newRow("degree 0") << kCMajor << 0 << kTriad << 4 << QList<int>();
    QTest::newRow("degree 8") << kCMajor << 8 << kNinth << 4 << QList<int>();
}

void TestTheory::chordPitches_degree_stacksThirds()
{
    QFETCH(KeySignature, signature);
    QFETCH(int, degree);
    QFETCH(int, extension);
    QFETCH(int, octave);
    QFETCH(QList<int>, expected);

    // Casting from int here lets the row with extension 7 reach the call as an unknown value.
    QCOMPARE(ChordVoicer::chordPitches(signature, degree, ChordExtension(extension), octave),
             expected);
}

void TestTheory::chordPitchClasses_degree_givesDistinctClasses_data()
{
    QTest::addColumn<KeySignature>("signature");
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("extension");
    QTest::addColumn<QList<int>>("expected");

    // The classes keep the stacking order, root first, so 0 and 4 follow 9.
    QTest::newRow("C major ii9") << kCMajor << 2 << kNinth
                                 << QList<int>{2, 5, 9, 0, 4};
    QTest::newRow("A minor v7") << kAMinor << 5 << kSeventh
                                << QList<int>{4, 7, 11, 2};
    QTest::newRow("root -1 I") << key(-1, KeyMode::Major) << 1 << kTriad
                               << QList<int>{11, 3, 6};
    QTest::newRow("degree 0") << kCMajor << 0 << kTriad << QList<int>();
    QTest::newRow("degree 8") << kCMajor << 8 << kSeventh << QList<int>();
}

void TestTheory::chordPitchClasses_degree_givesDistinctClasses()
{
    QFETCH(KeySignature, signature);
    QFETCH(int, degree);
    QFETCH(int, extension);
    QFETCH(QList<int>, expected);

    QCOMPARE(ChordVoicer::chordPitchClasses(signature, degree, ChordExtension(extension)),
             expected);
}

void TestTheory::degreeLabel_degreeAndMode_givesRomanNumeral_data()
{
    QTest::addColumn<KeySignature>("signature");
    QTest::addColumn<int>("degree");
    QTest::addColumn<int>("extension");
    QTest::addColumn<QString>("expected");

    // The degree sign marks a diminished triad. Built from its code point, it doesn't depend on
    // the source file's encoding.
    const QString dim = QString(QChar(0x00B0));
    const struct
    {
        const char* name;
        // Capitals mark a major third above the chord root and small letters a minor one. B, D, F
        // is the diminished triad in all four keys, so the sign moves with the mode: vii, ii, vi,
        // iv.
        KeySignature signature;
        QStringList labels;
    } modes[] = {
        {"major", kCMajor, {"I", "ii", "iii", "IV", "V", "vi", "vii" + dim}},
        {"minor", kAMinor, {"i", "ii" + dim, "III", "iv", "v", "VI", "VII"}},
        {"dorian", kDDorian, {"i", "ii", "III", "IV", "v", "vi" + dim, "VII"}},
        {"lydian", kFLydian, {"I", "II", "iii", "iv" + dim, "V", "vi", "vii"}},
    };
    for (const auto& mode : modes) {
        for (int degree = 1; degree <= 7; ++degree) {
            QTest::addRow("%s triad on %d", mode.name, degree)
                << mode.signature << degree << kTriad << mode.labels[degree - 1];
        }
    }

    QTest::newRow("major vii7") << kCMajor << 7 << kSeventh << "vii" + dim + "7";
    QTest::newRow("major V9") << kCMajor << 5 << kNinth << QStringLiteral("V9");
    // The suffix gives only the extension; the major seventh of this chord is not marked.
    QTest::newRow("major I7") << kCMajor << 1 << kSeventh << QStringLiteral("I7");
    QTest::newRow("minor ii7") << kAMinor << 2 << kSeventh << "ii" + dim + "7";
    QTest::newRow("minor III9") << kAMinor << 3 << kNinth << QStringLiteral("III9");
    QTest::newRow("dorian vi9") << kDDorian << 6 << kNinth << "vi" + dim + "9";
    QTest::newRow("lydian II7") << kFLydian << 2 << kSeventh
                                << QStringLiteral("II7");
    // The label depends on the degree and the mode, not on the root.
    QTest::newRow("E flat major V") << key(3, KeyMode::Major) << 5 << kTriad
                                    << QStringLiteral("V");
    QTest::newRow("unknown mode acts as major") << key(0, KeyMode(7)) << 2
                                                << kTriad << QStringLiteral("ii");
    // An invalid degree gives an empty label, without even the 7 of the extension.
    QTest::newRow("degree 0") << kCMajor << 0 << kSeventh << QString();
    QTest::newRow("degree 8") << kCMajor << 8 << kTriad << QString();
}

void TestTheory::degreeLabel_degreeAndMode_givesRomanNumeral()
{
    QFETCH(KeySignature, signature);
    QFETCH(int, degree);
    QFETCH(int, extension);
    QFETCH(QString, expected);

    QCOMPARE(ChordVoicer::degreeLabel(signature, degree, ChordExtension(extension)), expected);
}

// Returns the result of qExec, which is 0 when no test failed. Passing argc and argv on lets Qt
// Test's command line options take effect.
int runTheoryTests(int argc, char** argv)
{
    TestTheory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_theory.moc"
