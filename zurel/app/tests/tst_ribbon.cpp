/*
 * Drives the transport ribbon through simulated clicks, key presses and direct value changes, then
 * checks its widgets, its request signals and the playback engine behind it. Each test starts from
 * a fresh player, engine, song and ribbon, built by init() in dependency order and torn down by
 * cleanup(). The ribbon starts without a song, so tests that need one call setProject()
 * themselves, usually after filling the song's plain fields. A signal log attached at a chosen
 * moment shows what the ribbon announced from then on. The last test puts a second ribbon in a
 * real window beside the loop browser and the inspector, and reads colours from a screenshot.
 */
#include "audiofixtures.h"
#include "windowfixture.h"

#include "glyphs/igualadorsimbolos.h"
#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"
#include "zurel/app/ribbongroup.h"
#include "zurel/app/transportcontrols.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/audio/soundfontplayer.h"
#include "common/qtspanish.h"
#include "zurel/theme/thememanager.h"
#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/looplibrary.h"
#include "zurel/model/project.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/trackheaderpanel.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QMainWindow>
#include <QSettings>
#include <QVBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

Q_DECLARE_METATYPE(GridSubdivisionLevel)

using windowfixture::cardNamed;

namespace {

// Every request signal of the ribbon, as "name(args)" in emission order.
struct RibbonLog : QObject
{
    // Connects as it is built, so emissions from before that point are missing. Tests use this to
    // set the controls up first and create the log just before the step they measure. The log is
    // the context object of its connections, so they end with it and the ribbon can outlive it.
    explicit RibbonLog(TransportControls& ribbon)
    {
        // Takes a pointer to a signal without arguments, which is why the signals with values are
        // connected one by one below. The outer lambda uses the ribbon reference during
        // construction only. The inner one copies the name, because it runs long after the
        // argument has gone.
        const auto plain = [this, &ribbon](void (TransportControls::*signal)(),
                                           const QString& name) {
            connect(&ribbon, signal, this, [this, name] { entries << name; });
        };
        plain(&TransportControls::saveRequested, "save");
        plain(&TransportControls::newProjectRequested, "new");
        plain(&TransportControls::openProjectRequested, "open");
        plain(&TransportControls::addTrackRequested, "addTrack");
        plain(&TransportControls::removeTrackRequested, "removeTrack");
        plain(&TransportControls::recordVoiceRequested, "record");
        plain(&TransportControls::importVoiceRequested, "import");
        plain(&TransportControls::exportMp3Requested, "mp3");
        plain(&TransportControls::exportWavRequested, "wav");
        plain(&TransportControls::exportMidiRequested, "midi");
        plain(&TransportControls::zoomInRequested, "zoomIn");
        plain(&TransportControls::zoomOutRequested, "zoomOut");
        connect(&ribbon, &TransportControls::bpmEdited, this,
                [this](int bpm) { entries << QStringLiteral("bpm(%1)").arg(bpm); });
        connect(&ribbon, &TransportControls::keySignatureEdited, this, [this](int key, int mode) {
            entries << QStringLiteral("key(%1,%2)").arg(key).arg(mode);
        });
        connect(&ribbon, &TransportControls::harmonyMuteToggled, this, [this](bool muted) {
            entries << QStringLiteral("harmonyMuted(%1)").arg(muted ? "true" : "false");
        });
        connect(&ribbon, &TransportControls::subdivisionChanged, this,
                [this](GridSubdivisionLevel level) {
                    // Logs the number of the enum value, so an expected entry such as "grid(2)"
                    // depends on the enum's numbering.
                    entries << QStringLiteral("grid(%1)").arg(int(level));
                });
    }
    QStringList entries;
};

// One ribbon button as the user sees it. The strings are copies, so a Card stays valid after the
// widgets are gone.
struct Card
{
    QString group;
    QString glyph;
    QString caption;
    QString toolTip;
};

// The cards of every group, in order, with their group's title.
QList<Card> cardsOf(TransportControls& ribbon)
{
    QList<Card> cards;
    // findChildren() searches recursively and keeps child order, so the result follows the order
    // in which the groups and their cards were added.
    for (RibbonGroup* group : ribbon.findChildren<RibbonGroup*>()) {
        // Each group must have a title label with this object name, since the result is
        // dereferenced unchecked.
        const QString title = group->findChild<QLabel*>("header_grupo")->text();
        for (QToolButton* button : group->findChildren<QToolButton*>("btn_toolbar")) {
            // The caption is a sibling of the button, not its child, so the search starts at the
            // parent widget they share. A button without a caption yields an empty string, which
            // then shows up as a mismatch in the comparison.
            const auto* caption = button->parentWidget()->findChild<QLabel*>("lbl_toolbar");
            cards.append({title, button->text(), caption ? caption->text() : QString(),
                          button->toolTip()});
        }
    }
    return cards;
}

} // namespace

// QtTest runs the private slots in declaration order, and a slot ending in _data supplies the rows
// for the slot of the same name. A new test must therefore be declared under private slots to run
// at all. Because the class with Q_OBJECT lives in a .cpp file, the generated .moc has to be
// included at the end.
class RibbonTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls these three by name: initTestCase() once before the first test, init() and
    // cleanup() around each test and around each data row. Rows therefore never see state left in
    // the ribbon or the engine by an earlier row.
    void initTestCase();
    void init();
    void cleanup();

    void groups_TitlesAndAlt();
    void cards_GlyphsCaptionsTips();
    void cards_EmitTheirRequest_data();
    void cards_EmitTheirRequest();
    void widgets_RangesAndStart();
    void exportCards_WordSheet();
    void position_BarDotPulse_data();
    void position_BarDotPulse();
    void loopRange_ReachesEngine_data();
    void loopRange_ReachesEngine();
    void loopRange_UncheckClearsRecheckApplies();
    void binding_EmitsNothing_data();
    void binding_EmitsNothing();
    void binding_FollowsChangedOnce();
    void edits_EmitRequests();
    void chordGuideUnchecked_MutesHarmony();
    void grid_LabelsFollowMeter();
    void play_GlyphFollowsEngine();
    void metronome_ReachesEngine();
    void noEngine_TransportDoesNothing();
    void panels_Screenshot_data();
    void panels_Screenshot();

private:
    // Holds the generated sound bank and the loop packages, and deletes them when the fixture is
    // destroyed. Being declared first, it is destroyed after the other members.
    QTemporaryDir dir;
    QString bank;
    // The engine receives the player and the song as raw pointers, and the ribbon receives the
    // engine the same way. These members are the owners, so their lifetimes have to enclose those
    // of their users.
    std::unique_ptr<SoundfontPlayer> player;
    std::unique_ptr<PlaybackEngine> engine;
    std::unique_ptr<Project> song;
    std::unique_ptr<TransportControls> ribbon;
};

void RibbonTest::initTestCase()
{
    // A failure here stops the whole run, because QtTest executes no test function after a failed
    // initTestCase(). The bank is written once and loaded again by each init().
    QVERIFY(dir.isValid());
    bank = audiofixtures::writeBank(dir.path(), "gm.sf2", audiofixtures::gmPresets());
}

void RibbonTest::init()
{
    // The player comes first because the engine takes its address, and the engine precedes the
    // ribbon for the same reason. If loading the bank fails, QVERIFY returns at once and QtTest
    // does not run the test that was due.
    player = std::make_unique<SoundfontPlayer>(SoundfontPlayer::Mode::OfflineRender);
    QVERIFY(player->loadGmBank(bank));
    engine = std::make_unique<PlaybackEngine>(player.get(), nullptr, nullptr);
    song = std::make_unique<Project>();
    engine->setProject(song.get());
    // The engine already has the song at this point, but the ribbon has not. Tests of the start
    // state rely on that and read the ribbon before any setProject().
    ribbon = std::make_unique<TransportControls>(engine.get());
}

void RibbonTest::cleanup()
{
    // Users go before what they use: the ribbon before its engine, then the engine before the
    // player and the song it points to.
    ribbon.reset();
    engine.reset();
    player.reset();
    song.reset();
}

void RibbonTest::groups_TitlesAndAlt()
{
    QCOMPARE(ribbon->objectName(), QStringLiteral("ribbon"));
    QStringList titles;
    QStringList alts;
    for (RibbonGroup* group : ribbon->findChildren<RibbonGroup*>()) {
        QCOMPARE(group->objectName(), QStringLiteral("grupo_ribbon"));
        titles << group->findChild<QLabel*>("header_grupo")->text();
        alts << group->property("alt").toString();
    }
    // The comparison covers order as well as wording, so a group that is added, moved or renamed
    // needs a change here and in the "alt" list below.
    QCOMPARE(titles, (QStringList{"PROYECTO", "REPRODUCCIÓN", "TEMPO Y TONALIDAD", "ZURELS",
                                  "VOZ", "EXPORTAR", "VISTA"}));
    // "alt" is the group's index modulo 3, which makes neighbours differ: indexes 0 to 6 give 0,
    // 1, 2, 0, 1, 2, 0.
    QCOMPARE(alts, (QStringList{"0", "1", "2", "0", "1", "2", "0"}));
    // Two rows: the first three groups, then the other four.
    const QList<RibbonGroup*> groups = ribbon->findChildren<RibbonGroup*>();
    // Groups in the same row share a parent widget. Comparing the first and last group of each
    // row, and then the two rows with each other, places the break between the third and the
    // fourth group.
    QCOMPARE(groups.at(0)->parentWidget(), groups.at(2)->parentWidget());
    QCOMPARE(groups.at(3)->parentWidget(), groups.at(6)->parentWidget());
    QVERIFY(groups.at(0)->parentWidget() != groups.at(3)->parentWidget());

    RibbonGroup group("abc ñandú", 5);
    // A group built on its own takes the raw index and reduces it itself: 5 modulo 3 is 2. The
    // title uses accented letters and ñ because upper-casing must also work outside ASCII.
    QCOMPARE(group.property("alt").toString(), QStringLiteral("2"));
    QCOMPARE(group.findChild<QLabel*>("header_grupo")->text(), QStringLiteral("ABC ÑANDÚ"));
    QCOMPARE(group.row->contentsMargins(), QMargins(5, 0, 5, 0));
    QCOMPARE(group.row->spacing(), 4);
}

void RibbonTest::cards_GlyphsCaptionsTips()
{
    const QList<Card> cards = cardsOf(*ribbon);
    QStringList rows;
    for (const Card& card : cards)
        rows << card.group + "|" + card.glyph + "|" + card.caption + "|" + card.toolTip;
    // One string per card keeps a failure readable, since QtTest reports the first index that
    // differs. The list is the full set of cards in display order, so any change to a glyph,
    // caption, tip or position must be repeated here.
    QCOMPARE(rows, (QStringList{
        "PROYECTO|✚|Nueva|Empezar una obra nueva (Ctrl+N)",
        "PROYECTO|💾|Guardar|Guardar la obra para seguirla después (Ctrl+S)",
        "PROYECTO|📂|Abrir|Abrir una obra guardada (Ctrl+O)",
        "REPRODUCCIÓN|▶|Reproducir|Escuchar la canción desde el cabezal (Espacio)",
        "REPRODUCCIÓN|■|Detener|Parar y volver al comienzo",
        "REPRODUCCIÓN|⟳|Repetir|Repetir un rango de compases en loop",
        "REPRODUCCIÓN|♩|Metrónomo|Marcar el pulso mientras suena la canción",
        "TEMPO Y TONALIDAD|♫|Acordes|Hacer sonar (o silenciar) la guía de acordes",
        "ZURELS|＋|Agregar|Agregar una zurel nueva para otro instrumento",
        QString::fromUtf8("ZURELS|\u2212|Quitar|Quitar la zurel seleccionada"),
        "VOZ|●|Grabar|Grabar tu voz con el micrófono mientras suena la canción",
        "VOZ|⇩|Importar|Traer un audio ya grabado (WAV, MP3, ogg, opus)",
        "EXPORTAR|MP3|Audio|Guardar la canción como MP3 para compartir o usar en Quibel y Lurdeo",
        "EXPORTAR|WAV|Audio HQ|Guardar la canción como WAV sin comprimir",
        "EXPORTAR|MIDI|Partitura|Guardar las notas como MIDI para abrir en otros programas",
        "VISTA|⊕|Acercar|Ver el tiempo más de cerca",
        "VISTA|⊖|Alejar|Ver más compases a la vez",
    }));
    // The plus is the full-width character U+FF0B, not the ASCII "+", and the minus above is
    // U+2212, not a hyphen. They are written as code points because the lookalikes are hard to
    // tell apart in source text.
    QCOMPARE(cardNamed(*ribbon, "Agregar")->text(), QString(QChar(0xFF0B)));
    for (QToolButton* button : ribbon->findChildren<QToolButton*>("btn_toolbar")) {
        // With NoFocus, clicking a card or pressing Tab does not move the keyboard focus to it, so
        // a spin box being edited keeps its focus.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    }
    QStringList checkable;
    for (QToolButton* button : ribbon->findChildren<QToolButton*>("btn_toolbar")) {
        if (button->isCheckable())
            checkable << button->text();
    }
    // Repeat, metronome and chord guide are the cards with an on/off state. Play is not checkable:
    // its state shows in its glyph.
    QCOMPARE(checkable, (QStringList{"⟳", "♩", "♫"}));

    // The labelled widgets' captions and tips.
    // The caption is the column's last label (the position label is one itself).
    const auto captionOf = [](QWidget* widget) {
        return widget->parentWidget()->findChildren<QLabel*>("lbl_toolbar").last()->text();
    };
    QCOMPARE(captionOf(ribbon->loopStartSpin), QStringLiteral("Del compás"));
    QCOMPARE(captionOf(ribbon->loopEndSpin), QStringLiteral("al compás"));
    QCOMPARE(captionOf(ribbon->positionLabel), QStringLiteral("Posición"));
    QCOMPARE(captionOf(ribbon->tempoSpin), QStringLiteral("Velocidad"));
    QCOMPARE(captionOf(ribbon->keyCombo), QStringLiteral("Tonalidad"));
    QCOMPARE(captionOf(ribbon->modeCombo), QStringLiteral("Modo"));
    QCOMPARE(captionOf(ribbon->gridCombo), QStringLiteral("Grilla"));
    QCOMPARE(ribbon->loopStartSpin->toolTip(), QStringLiteral("Primer compás del rango repetido"));
    QCOMPARE(ribbon->loopEndSpin->toolTip(), QStringLiteral("Último compás del rango repetido"));
    QCOMPARE(ribbon->positionLabel->toolTip(),
             QStringLiteral("Dónde está el cabezal: compás.pulso"));
    QCOMPARE(ribbon->tempoSpin->toolTip(),
             QStringLiteral("Velocidad de la canción, en pulsos por minuto"));
    QCOMPARE(ribbon->keyCombo->toolTip(), QStringLiteral("Nota principal de la canción"));
    QCOMPARE(ribbon->modeCombo->toolTip(),
             QStringLiteral("Modo: Mayor suena alegre, Menor más triste"));
    QCOMPARE(ribbon->gridCombo->toolTip(),
             QStringLiteral("Qué está marcando la grilla: el pulso, su división o la "
                            "subdivisión"));
}

// These are the twelve cards whose click emits a signal without arguments. The other five are
// tested apart, because four act on the engine and the chord guide sends a value.
void RibbonTest::cards_EmitTheirRequest_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("request");
    QTest::newRow("Nueva") << "Nueva" << "new";
    QTest::newRow("Guardar") << "Guardar" << "save";
    QTest::newRow("Abrir") << "Abrir" << "open";
    QTest::newRow("Agregar") << "Agregar" << "addTrack";
    QTest::newRow("Quitar") << "Quitar" << "removeTrack";
    QTest::newRow("Grabar") << "Grabar" << "record";
    QTest::newRow("Importar") << "Importar" << "import";
    QTest::newRow("Audio") << "Audio" << "mp3";
    QTest::newRow("Audio HQ") << "Audio HQ" << "wav";
    QTest::newRow("Partitura") << "Partitura" << "midi";
    QTest::newRow("Acercar") << "Acercar" << "zoomIn";
    QTest::newRow("Alejar") << "Alejar" << "zoomOut";
}

void RibbonTest::cards_EmitTheirRequest()
{
    QFETCH(QString, caption);
    QFETCH(QString, request);
    RibbonLog log(*ribbon);
    QToolButton* card = cardNamed(*ribbon, caption);
    QVERIFY(card);
    QTest::mouseClick(card, Qt::LeftButton);
    // Comparing the whole log also proves that the click sent the request once and triggered none
    // of the other logged signals.
    QCOMPARE(log.entries, QStringList{request});
}

void RibbonTest::widgets_RangesAndStart()
{
    // These are the values of a ribbon that has no song yet. The tempo limits matter to the
    // binding tests, where a song outside 40 to 240 is shown at the nearest limit.
    QCOMPARE(ribbon->tempoSpin->minimum(), 40);
    QCOMPARE(ribbon->tempoSpin->maximum(), 240);
    QCOMPARE(ribbon->tempoSpin->value(), 120);
    QCOMPARE(ribbon->tempoSpin->width(), 56);
    for (QSpinBox* spin : {ribbon->loopStartSpin, ribbon->loopEndSpin}) {
        // Bars are counted from 1, so 0 is not a valid entry. The starting range of 1 to 4 covers
        // the first four bars.
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), 999);
        QCOMPARE(spin->width(), 46);
    }
    QCOMPARE(ribbon->loopStartSpin->value(), 1);
    QCOMPARE(ribbon->loopEndSpin->value(), 4);
    // The combo index doubles as the key number, in semitones above C: 0 is C, 6 is F sharp, 11 is
    // B. Reordering the items would change the meaning of the emitted and bound keys.
    QCOMPARE(ribbon->keyCombo->count(), 12);
    QCOMPARE(ribbon->keyCombo->itemText(0), QStringLiteral("C / Do"));
    QCOMPARE(ribbon->keyCombo->itemText(6), QStringLiteral("F# / Fa#"));
    QCOMPARE(ribbon->keyCombo->itemText(11), QStringLiteral("B / Si"));
    QCOMPARE(ribbon->modeCombo->count(), 2);
    QCOMPARE(ribbon->modeCombo->itemText(0), QStringLiteral("Mayor"));
    QCOMPARE(ribbon->modeCombo->itemText(1), QStringLiteral("Menor"));
    QCOMPARE(ribbon->gridCombo->currentIndex(), 1);
    QCOMPARE(ribbon->positionLabel->text(), QStringLiteral("1.1"));
    QCOMPARE(ribbon->positionLabel->objectName(), QStringLiteral("lbl_toolbar"));
    QCOMPARE(ribbon->positionLabel->font().pointSize(), 14);
    QVERIFY(ribbon->positionLabel->font().bold());
    QCOMPARE(ribbon->positionLabel->minimumWidth(), 48);
    QVERIFY(ribbon->chordGuideButton->isChecked());
    QVERIFY(!ribbon->loopButton->isChecked());
    QVERIFY(!ribbon->metronomeButton->isChecked());
}

void RibbonTest::exportCards_WordSheet()
{
    for (const char* caption : {"Audio", "Audio HQ", "Partitura"})
        QCOMPARE(cardNamed(*ribbon, caption)->styleSheet(),
                 QStringLiteral("font-size: 13px; font-weight: 800;"));
    // The glyph cards take their size from the application sheet only.
    QCOMPARE(cardNamed(*ribbon, "Reproducir")->styleSheet(), QString());
}

void RibbonTest::position_BarDotPulse_data()
{
    QTest::addColumn<TimeSignature>("meter");
    QTest::addColumn<double>("beat");
    QTest::addColumn<QString>("text");
    // Beats are quarter notes whatever the meter. A 6/8 bar therefore lasts 3 beats and has two
    // pulses of 1.5 beats each, while a 4/4 bar lasts 4 beats with a pulse on each.
    const TimeSignature sixEight{6, 8, true};
    const TimeSignature fourFour{4, 4, false};
    QTest::newRow("6/8 at 0") << sixEight << 0.0 << "1.1";
    QTest::newRow("6/8 at 1.5") << sixEight << 1.5 << "1.2";
    // Positions round down to the pulse already reached: 2.9 / 1.5 is 1.93, so the second pulse is
    // still current. At 3.0 the next bar begins and the label jumps to "2.1".
    QTest::newRow("6/8 at 2.9") << sixEight << 2.9 << "1.2";
    QTest::newRow("6/8 at 3.0") << sixEight << 3.0 << "2.1";
    QTest::newRow("6/8 at 4.5") << sixEight << 4.5 << "2.2";
    QTest::newRow("4/4 at 0") << fourFour << 0.0 << "1.1";
    QTest::newRow("4/4 at 5.5") << fourFour << 5.5 << "2.2";
    QTest::newRow("4/4 at 16") << fourFour << 16.0 << "5.1";
    // Bar 2 of 3/4 spans beats 3 to 6. Beat 5.99 lies 2.99 into it, so the third pulse shows until
    // the bar line is actually reached.
    QTest::newRow("3/4 at 5.99") << TimeSignature{3, 4, false} << 5.99 << "2.3";
    // A denominator of 0 gives no usable bar length, so the 4/4 fallback applies: beat 5 is one
    // beat into bar 2, hence "2.2".
    QTest::newRow("impossible 4/0 counts as 4/4") << TimeSignature{4, 0, false} << 5.0 << "2.2";
}

void RibbonTest::position_BarDotPulse()
{
    QFETCH(TimeSignature, meter);
    QFETCH(double, beat);
    QFETCH(QString, text);
    // Assigning the field announces nothing by itself, so the meter is in place before the ribbon
    // is bound to the song.
    song->timeSignature = meter;
    ribbon->setProject(song.get());
    ribbon->updatePlayhead(beat);
    QCOMPARE(ribbon->positionLabel->text(), text);
}

void RibbonTest::loopRange_ReachesEngine_data()
{
    QTest::addColumn<TimeSignature>("meter");
    QTest::addColumn<int>("startBar");
    QTest::addColumn<int>("endBar");
    QTest::addColumn<double>("startBeat");
    QTest::addColumn<double>("endBeat");
    const TimeSignature fourFour{4, 4, false};
    // The bars are sorted first, so 3 and 2 mean bars 2 to 3. The start is (2 - 1) * 4 = 4 and the
    // end is 3 * 4 = 12, because the last bar is included in the loop.
    QTest::newRow("spins 3 and 2: bars 2 and 3") << fourFour << 3 << 2 << 4.0 << 12.0;
    QTest::newRow("both 1: the first bar") << fourFour << 1 << 1 << 0.0 << 4.0;
    QTest::newRow("1 to 4") << fourFour << 1 << 4 << 0.0 << 16.0;
    // The same sum with bars of 3 beats: (2 - 1) * 3 = 3 and 3 * 3 = 9.
    QTest::newRow("6/8, bars 2 to 3") << TimeSignature{6, 8, true} << 2 << 3 << 3.0 << 9.0;
}

void RibbonTest::loopRange_ReachesEngine()
{
    QFETCH(TimeSignature, meter);
    QFETCH(int, startBar);
    QFETCH(int, endBar);
    QFETCH(double, startBeat);
    QFETCH(double, endBeat);
    song->timeSignature = meter;
    ribbon->setProject(song.get());
    // The loop is switched on before the spins change, so the final range must arrive through the
    // spin edits. The next test covers the opposite order.
    QTest::mouseClick(ribbon->loopButton, Qt::LeftButton);
    ribbon->loopStartSpin->setValue(startBar);
    ribbon->loopEndSpin->setValue(endBar);
    QVERIFY(engine->isLoopEnabled());
    QCOMPARE(engine->loopStartBeat(), startBeat);
    QCOMPARE(engine->loopEndBeat(), endBeat);
}

void RibbonTest::loopRange_UncheckClearsRecheckApplies()
{
    ribbon->setProject(song.get());
    ribbon->loopStartSpin->setValue(2); // unchecked: nothing reaches the engine
    QVERIFY(!engine->isLoopEnabled());
    QTest::mouseClick(ribbon->loopButton, Qt::LeftButton);
    QVERIFY(engine->isLoopEnabled());
    // The start value 2 was typed while the loop was off, yet checking the card applies it: bars 2
    // to 4 are beats 4 to 16.
    QCOMPARE(engine->loopStartBeat(), 4.0);
    QCOMPARE(engine->loopEndBeat(), 16.0);
    QTest::mouseClick(ribbon->loopButton, Qt::LeftButton);
    QVERIFY(!engine->isLoopEnabled());
    ribbon->loopEndSpin->setValue(5);
    QVERIFY(!engine->isLoopEnabled());
    QTest::mouseClick(ribbon->loopButton, Qt::LeftButton);
    // The spins keep their values while the loop is off. Bar 2 is still the start, and the new end
    // bar 5 gives 5 * 4 = 20.
    QCOMPARE(engine->loopStartBeat(), 4.0);
    QCOMPARE(engine->loopEndBeat(), 20.0);

    // Without a song the range is left alone.
    TransportControls unbound(engine.get());
    // The fixture's ribbon has just left a loop in the shared engine. It is cleared first, so a
    // loop found afterwards could come only from the ribbon without a song.
    engine->clearLoopRange();
    QTest::mouseClick(unbound.loopButton, Qt::LeftButton);
    QVERIFY(!engine->isLoopEnabled());
}

void RibbonTest::binding_EmitsNothing_data()
{
    QTest::addColumn<int>("bpm");
    QTest::addColumn<KeySignature>("key");
    QTest::addColumn<bool>("harmonyMuted");
    QTest::addColumn<int>("shownBpm");
    QTest::addColumn<int>("shownKey");
    QTest::addColumn<int>("shownMode");
    QTest::newRow("300 bpm shows 240") << 300 << KeySignature{0, KeyMode::Major} << false << 240
                                       << 0 << 0;
    QTest::newRow("D minor") << 90 << KeySignature{2, KeyMode::Minor} << false << 90 << 2 << 1;
    // The mode combo offers just two entries. Modes other than Minor, here Dorian and Lydian,
    // appear as Mayor with index 0, while the key number is shown unchanged.
    QTest::newRow("Dorian shows Mayor")
        << 100 << KeySignature{9, KeyMode::Dorian} << false << 100 << 9 << 0;
    QTest::newRow("Lydian shows Mayor")
        << 100 << KeySignature{5, KeyMode::Lydian} << false << 100 << 5 << 0;
    QTest::newRow("muted chords uncheck the card")
        << 120 << KeySignature{7, KeyMode::Major} << true << 120 << 7 << 0;
    QTest::newRow("20 bpm shows 40") << 20 << KeySignature{0, KeyMode::Minor} << false << 40 << 0
                                     << 1;
}

void RibbonTest::binding_EmitsNothing()
{
    QFETCH(int, bpm);
    QFETCH(KeySignature, key);
    QFETCH(bool, harmonyMuted);
    QFETCH(int, shownBpm);
    QFETCH(int, shownKey);
    QFETCH(int, shownMode);
    // Given a ribbon whose controls all differ from the song.
    ribbon->keyCombo->setCurrentIndex(11);
    ribbon->modeCombo->setCurrentIndex(1);
    ribbon->tempoSpin->setValue(45);
    // The chord card is put in the state opposite to the one expected. It starts checked, so for a
    // muted song it is left alone, and for an audible one it is unchecked. Either way setProject()
    // has to move it.
    if (!harmonyMuted)
        ribbon->chordGuideButton->setChecked(false);
    song->bpm = bpm;
    song->keySignature = key;
    song->harmonyTrack.muted = harmonyMuted;
    // Created after the setup above, whose changes to the controls would otherwise be logged as
    // user edits.
    RibbonLog log(*ribbon);

    ribbon->setProject(song.get());

    QCOMPARE(log.entries, QStringList());
    QCOMPARE(ribbon->tempoSpin->value(), shownBpm);
    QCOMPARE(ribbon->keyCombo->currentIndex(), shownKey);
    QCOMPARE(ribbon->modeCombo->currentIndex(), shownMode);
    QCOMPARE(ribbon->chordGuideButton->isChecked(), !harmonyMuted);
    // This guards the clamped rows: a song at 300 bpm is displayed as 240, and writing the
    // displayed value back would alter the song just by opening it.
    QCOMPARE(song->bpm, bpm); // the song keeps its tempo until the user edits it
    QCOMPARE(song->keySignature, key);
    // The loop, metronome and grid choices are the ribbon's own.
    QCOMPARE(ribbon->gridCombo->currentIndex(), 1);
    QVERIFY(!engine->isLoopEnabled());
}

void RibbonTest::binding_FollowsChangedOnce()
{
    // Binding the same song twice must behave like binding it once when the song later reports a
    // change.
    ribbon->setProject(song.get());
    ribbon->setProject(song.get());
    RibbonLog log(*ribbon);
    int updates = 0;
    // Watches the spin box itself, not the ribbon's own signal. The count of 1 below shows that
    // valueChanged still fires during a refresh, while the log stays empty: the ribbon tells its
    // own updates from user edits.
    connect(ribbon->tempoSpin, &QSpinBox::valueChanged, this, [&updates] { ++updates; });
    song->bpm = 77;
    song->keySignature = {4, KeyMode::Minor};
    song->harmonyTrack.muted = true;
    // The model fields are plain data, so the test announces the edits itself. One signal after
    // three assignments refreshes tempo, key, mode and chord card together.
    emit song->changed();
    QCOMPARE(updates, 1);
    QCOMPARE(ribbon->tempoSpin->value(), 77);
    QCOMPARE(ribbon->keyCombo->currentIndex(), 4);
    QCOMPARE(ribbon->modeCombo->currentIndex(), 1);
    QVERIFY(!ribbon->chordGuideButton->isChecked());
    QCOMPARE(log.entries, QStringList());

    // A replaced song no longer drives the ribbon.
    Project other;
    // The two tempos differ on purpose. If the old song were still connected, its signal would
    // move the spin box away from 150.
    other.bpm = 150;
    ribbon->setProject(&other);
    song->bpm = 60;
    emit song->changed();
    QCOMPARE(ribbon->tempoSpin->value(), 150);
}

void RibbonTest::edits_EmitRequests()
{
    ribbon->setProject(song.get());
    ribbon->show();
    RibbonLog log(*ribbon);
    ribbon->tempoSpin->setFocus();
    // Key presses go through the widgets' own input handling, as a user's would, and each moves
    // its control by one step.
    QTest::keyClick(ribbon->tempoSpin, Qt::Key_Up);
    ribbon->keyCombo->setFocus();
    QTest::keyClick(ribbon->keyCombo, Qt::Key_Down);
    ribbon->modeCombo->setFocus();
    QTest::keyClick(ribbon->modeCombo, Qt::Key_Down);
    ribbon->gridCombo->setFocus();
    QTest::keyClick(ribbon->gridCombo, Qt::Key_Down);
    // The tempo goes from 120 to 121. Key and mode are sent as a pair whichever combo changed, so
    // the third entry still carries key 1, chosen a moment earlier. The grid moves from index 1 to
    // level 2.
    QCOMPARE(log.entries, (QStringList{"bpm(121)", "key(1,0)", "key(1,1)", "grid(2)"}));
    // The ribbon itself writes nothing into the song.
    QCOMPARE(song->bpm, 120);
    QCOMPARE(song->keySignature, (KeySignature{0, KeyMode::Major}));
}

void RibbonTest::chordGuideUnchecked_MutesHarmony()
{
    ribbon->setProject(song.get());
    RibbonLog log(*ribbon);
    QTest::mouseClick(ribbon->chordGuideButton, Qt::LeftButton);
    QTest::mouseClick(ribbon->chordGuideButton, Qt::LeftButton);
    // The card and the signal have opposite senses: checked means the chords sound. It starts
    // checked, so the first click sends muted = true and the second sends false.
    QCOMPARE(log.entries, (QStringList{"harmonyMuted(true)", "harmonyMuted(false)"}));
}

void RibbonTest::grid_LabelsFollowMeter()
{
    const auto texts = [this] {
        QStringList list;
        for (int i = 0; i < ribbon->gridCombo->count(); ++i)
            list << ribbon->gridCombo->itemText(i);
        return list;
    };
    const QStringList simple{"Pulso (el pie)", "División binaria (de a 2)",
                             "Subdivisión (de a 4)"};
    const QStringList compound{"Pulso (el pie)", "División ternaria (de a 3)",
                               "Subdivisión (de a 6)"};
    // Without a song the labels are those of a simple meter.
    QCOMPARE(texts(), simple);
    RibbonLog log(*ribbon);
    song->timeSignature = {6, 8, true};
    ribbon->setProject(song.get());
    // In 6/8 the pulse splits in three, so the second and third labels change from 2 and 4 parts
    // to 3 and 6.
    QCOMPARE(texts(), compound);
    song->timeSignature = {3, 4, false};
    emit song->changed();
    QCOMPARE(texts(), simple);
    // Texts change, the level stays and nothing is announced.
    QCOMPARE(ribbon->gridCombo->currentIndex(), 1);
    QCOMPARE(log.entries, QStringList());
}

void RibbonTest::play_GlyphFollowsEngine()
{
    ribbon->setProject(song.get());
    QToolButton* play = ribbon->playButton;
    // One button serves both actions: it starts the engine when idle and pauses it when playing,
    // and the glyph shows what the next click will do.
    QTest::mouseClick(play, Qt::LeftButton);
    QVERIFY(engine->isPlaying());
    QCOMPARE(play->text(), QStringLiteral("⏸"));
    QTest::mouseClick(play, Qt::LeftButton); // pauses
    QVERIFY(!engine->isPlaying());
    QCOMPARE(play->text(), QStringLiteral("▶"));
    // The caption never changes.
    QCOMPARE(play->parentWidget()->findChild<QLabel*>("lbl_toolbar")->text(),
             QStringLiteral("Reproducir"));

    // The playhead reaches the label; stop returns it to the start.
    engine->setPlayheadBeat(9.0);
    // In 4/4, beat 9 is one beat into bar 3, which starts at beat 8, so the label reads "3.2".
    QCOMPARE(ribbon->positionLabel->text(), QStringLiteral("3.2"));
    // Playback is started again so that stop has something to end. Unlike pause, stop also takes
    // the playhead back to beat 0.
    QTest::mouseClick(play, Qt::LeftButton);
    QTest::mouseClick(ribbon->stopButton, Qt::LeftButton);
    QVERIFY(!engine->isPlaying());
    QCOMPARE(play->text(), QStringLiteral("▶"));
    QCOMPARE(engine->playheadBeat(), 0.0);
    QCOMPARE(ribbon->positionLabel->text(), QStringLiteral("1.1"));
}

void RibbonTest::metronome_ReachesEngine()
{
    QTest::mouseClick(ribbon->metronomeButton, Qt::LeftButton);
    QVERIFY(engine->isMetronomeEnabled());
    QTest::mouseClick(ribbon->metronomeButton, Qt::LeftButton);
    QVERIFY(!engine->isMetronomeEnabled());
}

void RibbonTest::noEngine_TransportDoesNothing()
{
    // The engine pointer is optional. Each transport card and a loop edit must cope with null, so
    // every one of them is used here once.
    TransportControls alone(nullptr);
    alone.setProject(song.get());
    QTest::mouseClick(alone.playButton, Qt::LeftButton);
    QTest::mouseClick(alone.stopButton, Qt::LeftButton);
    QTest::mouseClick(alone.loopButton, Qt::LeftButton);
    QTest::mouseClick(alone.metronomeButton, Qt::LeftButton);
    alone.loopEndSpin->setValue(8);
    QCOMPARE(alone.playButton->text(), QStringLiteral("▶"));
    QCOMPARE(alone.positionLabel->text(), QStringLiteral("1.1"));
    // Nothing reached the test's engine either.
    QVERIFY(!engine->isPlaying());
    QVERIFY(!engine->isLoopEnabled());
    QVERIFY(!engine->isMetronomeEnabled());
    // Moving the fixture's engine checks the other direction: a ribbon built without an engine
    // does not follow somebody else's playhead.
    engine->setPlayheadBeat(12);
    QCOMPARE(alone.positionLabel->text(), QStringLiteral("1.1"));
}

namespace {

// Compares channel by channel and ignores alpha. A tolerance of 3 is as wide as it can be: the
// light colours for "alt" 0 and 2, #E5EDDD and #E9F1E0, differ by 4, 4 and 3, so allowing 4 would
// accept one for the other.
bool nearColour(QRgb pixel, const QColor& expected)
{
    return qAbs(qRed(pixel) - expected.red()) <= 3 && qAbs(qGreen(pixel) - expected.green()) <= 3
           && qAbs(qBlue(pixel) - expected.blue()) <= 3;
}

// A 4/4 rhythm whose layer has a variation in every section.
void writeFourSections(const QString& loops)
{
    using namespace audiofixtures;
    const QJsonArray note{noteJson(60, 0, 1)};
    // The seven variants are listed out of musical order, with Final first and Intro last. The
    // screenshot test can then tell whether the browser sorts the sections or merely repeats the
    // order of the package.
    writePackage(loops, "prueba",
                 packageJson("prueba", 4, 4, {layerJson("bajo", "prueba", true, "gm_bajo")},
                             {variantJson("bajo", "Final", 1, 1, note),
                              variantJson("bajo", "Normal", 1, 1, note),
                              variantJson("bajo", "Normal", 2, 1, note),
                              variantJson("bajo", "Normal", 3, 1, note),
                              variantJson("bajo", "Intermedio", 1, 1, note),
                              variantJson("bajo", "Intro", 1, 1, note),
                              variantJson("bajo", "Intro", 2, 1, note)}));
}

} // namespace

void RibbonTest::panels_Screenshot_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("groupColours"); // by "alt"
    QTest::addColumn<QString>("ribbonColour");
    QTest::newRow("light") << false << "zurel-panels.png"
                           << QStringList{"#E5EDDD", "#E0E8D4", "#E9F1E0"} << "#DDE6D0";
    QTest::newRow("dark") << true << "zurel-panels-dark.png"
                          << QStringList{"#232814", "#272D17", "#202412"} << "#181B0D";
}

void RibbonTest::panels_Screenshot()
{
    QFETCH(bool, dark);
    QFETCH(QString, file);
    QFETCH(QStringList, groupColours);
    QFETCH(QString, ribbonColour);
    // The colour checks read pixels from the screen, which needs a display that really paints. The
    // skip comes before the theme and the translations are touched, so a skipped row leaves no
    // global state behind.
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (app_x_ribbon runs this under xvfb)");
    // Given the program's look and a window with the ribbon, the loop browser and the
    // inspector on a voice-less song with one melody track.
    ThemeManager::instance()->setDark(dark);
    orvane::installQtSpanish(*qApp);
    // The package must be on disk before reload() scans the folder. Both libraries are declared
    // ahead of the window, so they are destroyed after the widgets that hold their addresses.
    writeFourSections(dir.filePath("loops"));
    InstrumentLibrary instruments(dir.filePath("soundfonts"));
    instruments.loadBuiltinGmInstruments();
    LoopLibrary loops(dir.filePath("loops"), &instruments);
    loops.reload();
    Track melody;
    melody.name = QStringLiteral("Melodía");
    melody.instrumentId = QStringLiteral("gm_flauta");
    // The song needs its track before the panels are bound, because showTrack(0) below selects it
    // by index.
    song->tracks = {melody};

    // A main window, as in the program: the sheets paint the page's background through it.
    QMainWindow window;
    window.resize(1500, 760);
    auto* page = new QWidget(&window);
    window.setCentralWidget(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // A second ribbon on the same engine. The page owns it, so it goes with the window, while the
    // fixture's own ribbon stays hidden.
    auto* ribbonInWindow = new TransportControls(engine.get(), page);
    layout->addWidget(ribbonInWindow);
    auto* panels = new QHBoxLayout;
    auto* browser = new LoopBrowser(&loops, &instruments, nullptr, nullptr, nullptr,
                                    engine.get(), page);
    browser->setFixedWidth(280);
    auto* inspector = new TrackHeaderPanel(&instruments, page);
    inspector->setFixedWidth(300);
    panels->addWidget(browser);
    panels->addStretch(1);
    panels->addWidget(inspector, 0, Qt::AlignTop);
    layout->addLayout(panels, 1);
    ribbonInWindow->setProject(song.get());
    browser->setProject(song.get());
    inspector->setProject(song.get());
    inspector->showTrack(0);
    window.show();
    // Runs once the whole widget tree exists and is shown, and before painting, so the screenshot
    // has the final symbols.
    orvane::igualarSimbolos(&window); // as the program's filter does on every shown window
    QVERIFY(testsupport::paintForScreenshot(&window));

    const QImage shot = testsupport::saveScreenshot(file);
    QVERIFY(!shot.isNull());

    // Then every card button has the sheet's size: Qt counts its fixed 30 px on the content
    // box, inside 4 px of padding and a 1 px border on each side.
    const QList<QToolButton*> cards = window.findChildren<QToolButton*>("btn_toolbar");
    // The ribbon contributes 17 cards and the loop browser 7, one for each variant written by
    // writeFourSections(): 2 Intro, 3 Normal, 1 Intermedio and 1 Final.
    QCOMPARE(cards.size(), 17 + 7);
    for (QToolButton* card : cards) {
        QVERIFY2(card->size() == QSize(40, 40),
                 qPrintable(QStringLiteral("%1 %2x%3").arg(card->text()).arg(card->width())
                                .arg(card->height())));
    }
    // The groups and cards show the sheet's colour of their "alt", read from the screen
    // in the frame's bottom margin.
    const QList<QColor> byAlt{QColor(groupColours.at(0)), QColor(groupColours.at(1)),
                              QColor(groupColours.at(2))};
    for (QFrame* group : window.findChildren<QFrame*>("grupo_ribbon")) {
        // The point is in global coordinates and indexes the image directly, so the shot has to
        // share its origin with the screen. The search by object name also finds the browser's
        // section frames, which are held to the same three colours.
        const QPoint point = group->mapToGlobal(QPoint(group->width() / 2, group->height() - 2));
        const QRgb pixel = shot.pixel(point);
        const int alt = group->property("alt").toString().toInt();
        QVERIFY2(nearColour(pixel, byAlt.at(alt)),
                 qPrintable(QStringLiteral("alt %1 shows %2").arg(alt).arg(QColor(pixel).name())));
    }
    // The ribbon's own band shows beside its last group.
    const QPoint band = ribbonInWindow->mapToGlobal(QPoint(ribbonInWindow->width() - 10, 10));
    QVERIFY2(nearColour(shot.pixel(band), QColor(ribbonColour)),
             qPrintable(QColor(shot.pixel(band)).name()));
    // The cards run Intro, Normal, Intermedio, Final.
    QStringList titles;
    for (QFrame* card : browser->findChildren<QFrame*>("grupo_ribbon"))
        titles << card->findChild<QLabel*>("header_grupo")->text();
    // The titles are display names in upper case, so the section stored as "Intro" appears as
    // "INTRODUCCIÓN".
    QCOMPARE(titles, (QStringList{"INTRODUCCIÓN", "NORMAL", "INTERMEDIO", "FINAL"}));
    // No caption or title is cut.
    for (QLabel* label : window.findChildren<QLabel*>()) {
        // Hidden labels may never have been laid out, and the width hint of a wrapping label is
        // not the width it needs. Both would give false alarms, so they are left out.
        if (label->isVisible() && !label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    }
    // The application's style sheet and the stored settings outlast this function, so both are
    // emptied before the next row or suite starts.
    qApp->setStyleSheet(QString());
    QSettings().clear();
}

// Builds the fixture inside the call, so its temporary folder is removed before the suite returns
// its exit code.
static int runRibbonTests(int argc, char** argv)
{
    RibbonTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
// Makes the suite known to the shared test program, which is why there is no main() here.
ORVANE_REGISTER_SUITE(runRibbonTests);

#include "tst_ribbon.moc"
