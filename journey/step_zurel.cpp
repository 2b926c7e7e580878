// The journey's music editor steps on the real window, one after the other in one process as
// a pupil's afternoon: a new song, three accompaniment layers, chords and a melody, a voice
// take from the microphone, undo and redo, save, the three exports and closing.
#include "stepmain.h"
#include "windowfixture.h"

#include "zurel/app/editorservices.h"
#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/app/startup.h"
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"
#include "audiofixtures.h"
#include "zurel/audio/playbackengine.h"
#include "zurel/model/chordvoicer.h"
#include "zurel/model/project.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/laneinfo.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/timelineruler.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/variationbutton.h"

#include "soundfiles.h"

#include "testsupport/keyboardinput.h"
#include "testsupport/filedialogdriver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/mouseinput.h"
#include "testsupport/screenshot.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <memory>

using namespace windowfixture;

namespace {

constexpr int kWaitMs = 30000;
// The test command's microphone, PulseAudio's sine source, hands its audio over 2 s at a
// time whatever latency a client asks for: what it has not handed over by the stop is not
// in the take, so a take may lack up to that much of its end.
constexpr double kSineBlockSeconds = 2.0;

// The scene y of the middle of the chord lane, -1 when there is none.
int chordLaneMiddle(const TrackArranger& arranger)
{
    for (const LaneInfo& lane : arranger.lanes) {
        if (lane.kind == LaneKind::ChordLane)
            return lane.top + lane.height / 2;
    }
    return -1;
}

QPoint arrangerPoint(const TrackArranger& arranger, double beat, int sceneY)
{
    return arranger.view->mapFromScene(QPointF(beat * TrackArranger::kPixelsPerBeat, sceneY));
}

int indexWithData(const QComboBox* combo, const QString& data)
{
    return combo->findData(data);
}

int indexWithText(const QComboBox* combo, const QString& text)
{
    return combo->findText(text);
}

double secondsPerBeat()
{
    return 60.0 / journey::kSongBpm;
}

} // namespace

class MusicSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newSong();
    void accompanimentLayers();
    void chords();
    void melody();
    void voiceTake();
    void undoAndRedo();
    void save();
    void exports();
    void quit();

private:
    void press(const QString& card) { clickCard(*m_window, card); }
    // The window's shortcut keys, once the window is the active one again (a closed dialog
    // or menu leaves the X server's focus nowhere when no window manager gives it back).
    void pressKeys(QAction* action)
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keySequence(m_window.get(), action->shortcut());
    }
    QAction* fileAction(const QString& text) const;
    QString songFolder() const { return m_window->storage->projectFolder(m_window->currentProjectId); }

    // The staged copy's own content and General MIDI bank, as the program reads them.
    std::unique_ptr<EditorServices> m_services;
    std::unique_ptr<MainWindow> m_window;
    bool m_hasMicrophone = false;
    QJsonObject m_beforeUndo;
};

void MusicSteps::initTestCase()
{
    QVERIFY2(testsupport::onRealXServer(), "the journey runs on a real X server");
    m_hasMicrophone = audiofixtures::hasMicrophone();
    if (!m_hasMicrophone)
        qInfo("No sound server or microphone here: the take is replaced by the refusal "
              "\"No hay micrófono disponible.\".");
    m_services = std::make_unique<EditorServices>(qEnvironmentVariable(journey::kSuiteVariable)
                                                  + QStringLiteral("/Zurel/resources"));
    m_services->loadBank();
    m_window = showWindow(*m_services);
    QVERIFY(m_window);
    QVERIFY2(m_window->missingBank.isEmpty(), qPrintable(m_window->missingBank));
}

QAction* MusicSteps::fileAction(const QString& text) const
{
    for (QAction* action : m_window->findChildren<QAction*>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// "Nueva" asks for the song's name, meter, key and tempo, and stores the song at once.
void MusicSteps::newSong()
{
    bool answered = false;
    testsupport::whenModalShown([&answered](QWidget* shown) {
        auto* dialog = qobject_cast<QDialog*>(shown);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nuevo proyecto"));
        auto* name = dialog->findChild<QLineEdit*>();
        name->setFocus();
        name->selectAll();
        testsupport::typeText(name, journey::songName());
        const QList<QComboBox*> combos = dialog->findChildren<QComboBox*>();
        QCOMPARE(combos.size(), 3); // meter, key, mode
        QVERIFY(testsupport::chooseComboEntry(combos.at(1), journey::kSongKey));
        QCOMPARE(combos.at(1)->currentText(), QStringLiteral("G / Sol"));
        auto* tempo = dialog->findChild<QSpinBox*>();
        tempo->setFocus();
        QTest::keyClick(tempo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(tempo, QString::number(journey::kSongBpm));
        QCOMPARE(tempo->value(), journey::kSongBpm);
        testsupport::saveSettledScreenshot(QStringLiteral("journey-04-obra-nueva.png"));
        answered = true;
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    press(QStringLiteral("Nueva"));
    QVERIFY(answered);

    const Project& song = *m_window->project;
    QCOMPARE(song.name, journey::songName());
    QCOMPARE(song.bpm, journey::kSongBpm);
    QCOMPARE(song.keySignature.rootPitchClass, journey::kSongKey);
    QCOMPARE(song.timeSignature, (TimeSignature{4, 4, false}));
    QVERIFY(!m_window->currentProjectId.isEmpty());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Zurel — %1").arg(journey::songName()));
}

// The cumbia's percussion, bass and accordion, each card clicked with the playhead at the
// start: three accompaniment tracks from bar 1.
void MusicSteps::accompanimentLayers()
{
    LoopBrowser* browser = m_window->loopBrowser;
    QVERIFY(testsupport::chooseComboEntry(browser->styleCombo,
                                          indexWithText(browser->styleCombo, QStringLiteral("Tropical"))));
    QVERIFY(testsupport::chooseComboEntry(
        browser->rhythmCombo, indexWithData(browser->rhythmCombo, QStringLiteral("tropical_cumbia"))));
    for (const QString& layer : journey::songLayers()) {
        QVERIFY2(testsupport::chooseComboEntry(browser->layerCombo,
                                               indexWithData(browser->layerCombo, layer)),
                 qPrintable(layer));
        VariationButton* card = nullptr;
        QTRY_VERIFY((card = variationCard(browser, LoopSection::Normal, 1)) && card->layerId == layer);
        QTest::mouseClick(card, Qt::LeftButton);
    }

    QStringList placed;
    for (const Track& track : m_window->project->tracks) {
        if (!track.isAccompaniment)
            continue;
        placed.append(track.layerId);
        QCOMPARE(track.loopBlocks.size(), 1);
        QCOMPARE(track.loopBlocks.first().startBeat, 0.0);
    }
    QCOMPARE(placed, journey::songLayers());
}

// A chord a bar on the chord lane, each from the menu a click there opens.
void MusicSteps::chords()
{
    TrackArranger* arranger = m_window->arranger;
    const int chordLane = chordLaneMiddle(*arranger);
    QVERIFY(chordLane >= 0);
    const KeySignature key = m_window->project->keySignature;
    int bar = 0;
    for (int degree : journey::kSongChordDegrees) {
        const QString label = ChordVoicer::degreeLabel(key, degree, ChordExtension::Triad);
        bool chosen = false;
        testsupport::whenPopupShown([&](QWidget* popup) {
            auto* menu = qobject_cast<QMenu*>(popup);
            QVERIFY(menu);
            QAction* entry = testsupport::menuEntry(menu, label);
            QVERIFY2(entry, qPrintable(label));
            menu->setActiveAction(entry);
            if (bar == 1) {
                testsupport::saveSettledScreenshot(QStringLiteral("journey-05-acordes.png"));
            }
            QTest::keyClick(menu, Qt::Key_Return);
            chosen = true;
        });
        testsupport::click(arranger->view->viewport(),
                           arrangerPoint(*arranger, bar * 4 + 0.5, chordLane));
        QVERIFY2(chosen, qPrintable(QStringLiteral("no chord menu at bar %1").arg(bar + 1)));
        ++bar;
    }

    const HarmonyTrack& harmony = m_window->project->harmonyTrack;
    QCOMPARE(harmony.blocks.size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(harmony.blocks.at(i).barIndex, i);
        QCOMPARE(harmony.blocks.at(i).events.size(), 1);
        QCOMPARE(harmony.blocks.at(i).events.first().degree, journey::kSongChordDegrees[i]);
    }
}

// The melody track chosen by its name on the timeline, then seven clicks on the piano roll's grid.
void MusicSteps::melody()
{
    QVERIFY(!m_window->project->tracks.first().isAccompaniment);
    QVERIFY(clickLane(*m_window, LaneKind::NoteTrackLane, 0));
    QCOMPARE(m_window->arranger->activeNoteTrack, 0);

    QWidget* grid = pianoRollViewport(*m_window);
    double beat = 0;
    for (int pitch : journey::kSongMelody) {
        const QPoint at = pianoRollPoint(*m_window, beat + 0.25, pitch);
        QVERIFY2(grid->rect().contains(at),
                 qPrintable(QStringLiteral("pitch %1 at beat %2 is off the grid").arg(pitch).arg(beat)));
        testsupport::click(grid, at);
        beat += 1;
    }

    const Track& track = m_window->project->tracks.first();
    QCOMPARE(track.melodyBlocks.size(), 1);
    const QList<NoteEvent>& notes = track.melodyBlocks.first().notes;
    QCOMPARE(notes.size(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(notes.at(i).pitch, journey::kSongMelody[i]);
        QCOMPARE(notes.at(i).startBeat + track.melodyBlocks.first().startBeat, double(i));
    }
    testsupport::saveSettledScreenshot(QStringLiteral("journey-06-cancion.png"));
}

// The pupil puts the playhead on bar 3 (a click on the ruler plays from there), pauses,
// and sings with "Grabar": the take goes where it was sung.
void MusicSteps::voiceTake()
{
    PlaybackEngine* engine = m_window->engine;
    if (!m_hasMicrophone) {
        BoxLog log;
        answerBox(QMessageBox::Ok, &log);
        press(QStringLiteral("Grabar"));
        QCOMPARE(log, QStringList{QStringLiteral("Grabación|No hay micrófono disponible.")});
        QVERIFY(m_window->project->audioTracks.isEmpty());
        return;
    }
    TrackArranger* arranger = m_window->arranger;
    const QPoint onRuler = arranger->ruler->mapFromGlobal(arranger->view->viewport()->mapToGlobal(
        arrangerPoint(*arranger, journey::kTakeBeat, 0)));
    testsupport::click(arranger->ruler, QPoint(onRuler.x(), arranger->ruler->height() / 2));
    QTRY_VERIFY(engine->isPlaying());
    press(QStringLiteral("Reproducir"));
    QTRY_VERIFY(!engine->isPlaying());
    const double fromBeat = engine->playheadBeat();
    QVERIFY2(fromBeat >= journey::kTakeBeat && fromBeat < journey::kTakeBeat + journey::kTakeStartSlackBeats,
             qPrintable(QString::number(fromBeat)));

    press(QStringLiteral("Grabar"));
    QElapsedTimer sung;
    sung.start();
    QVERIFY(m_window->recordingVoice);
    QVERIFY(engine->isPlaying());
    QTRY_VERIFY_WITH_TIMEOUT(engine->playheadBeat() >= fromBeat + 2, kWaitMs);
    // The playhead moves: the screen does not settle while the song plays.
    testsupport::saveScreenshot(QStringLiteral("journey-07-grabando.png"));
    QTRY_VERIFY_WITH_TIMEOUT(engine->playheadBeat() >= fromBeat + 8, kWaitMs);
    press(QStringLiteral("Grabar"));
    const double sungSeconds = double(sung.nsecsElapsed()) / 1e9;
    QVERIFY(!m_window->recordingVoice);

    QCOMPARE(m_window->project->audioTracks.size(), 1);
    QCOMPARE(m_window->project->audioTracks.first().clips.size(), 1);
    const AudioClip clip = m_window->project->audioTracks.first().clips.first();
    QCOMPARE(clip.audioFilePath, QStringLiteral("voz_1.wav"));
    const double offBySeconds = (clip.offsetBeats - fromBeat) * secondsPerBeat();
    qInfo("take placed %+.1f ms from where it was sung; %.3f s sung", offBySeconds * 1000, sungSeconds);
    QVERIFY2(std::fabs(offBySeconds) <= journey::kTakeToleranceSeconds,
             qPrintable(QStringLiteral("sung from beat %1, placed at %2").arg(fromBeat).arg(clip.offsetBeats)));
    const soundfiles::FileInfo take = soundfiles::read(songFolder() + QStringLiteral("/voz_1.wav"));
    QVERIFY(take.ok);
    const double takeSeconds = double(take.frames) / take.sampleRate;
    QVERIFY2(takeSeconds <= sungSeconds && takeSeconds >= sungSeconds - kSineBlockSeconds - 0.1,
             qPrintable(QStringLiteral("%1 s sung, a take of %2 s").arg(sungSeconds).arg(takeSeconds)));
    QVERIFY(std::fabs(clip.durationBeats - takeSeconds / secondsPerBeat()) < 1e-6);
    const QList<float> voice = soundfiles::channel(take.samples, take.channels, 0);
    QVERIFY2(soundfiles::rms(voice) > 0.05, "the take is silent");
    QVERIFY(std::fabs(soundfiles::zeroCrossingHz(voice, take.sampleRate) - 440) < 10);
}

// Ctrl+Z takes the last edit back, Ctrl+Shift+Z brings it again, and the screen follows.
void MusicSteps::undoAndRedo()
{
    m_beforeUndo = m_window->project->toJson();
    const auto lastEdit = [this] {
        return m_hasMicrophone ? m_window->project->audioTracks.value(0).clips.size()
                               : m_window->project->tracks.first().melodyBlocks.value(0).notes.size();
    };
    const qsizetype made = lastEdit();
    pressKeys(m_window->undoAction);
    QCOMPARE(lastEdit(), made - 1);
    QVERIFY(m_window->redoAction->isEnabled());
    testsupport::saveSettledScreenshot(QStringLiteral("journey-08-deshecho.png"));

    pressKeys(m_window->redoAction);
    QCOMPARE(lastEdit(), made);
    testsupport::saveSettledScreenshot(QStringLiteral("journey-09-rehecho.png"));
    QCOMPARE(m_window->project->toJson(), m_beforeUndo);
}

// Ctrl+S writes the stored song without a question.
void MusicSteps::save()
{
    pressKeys(fileAction(QStringLiteral("Guardar")));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Obra guardada."));
    const std::unique_ptr<Project> stored(m_window->storage->loadProject(m_window->currentProjectId, nullptr));
    QVERIFY(stored);
    QCOMPARE(stored->toJson(), m_beforeUndo);
}

// "Audio HQ", "Audio" and "Partitura": each asks where, proposing the documents folder's
// "Zurel" and the song's name, which the pupil accepts.
void MusicSteps::exports()
{
    struct Export
    {
        QString card;
        QString suffix;
        QString title;
    };
    const QList<Export> exports{{QStringLiteral("Audio HQ"), QStringLiteral(".wav"), QStringLiteral("Exportar WAV")},
                                {QStringLiteral("Audio"), QStringLiteral(".mp3"), QStringLiteral("Exportar MP3")},
                                {QStringLiteral("Partitura"), QStringLiteral(".mid"), QStringLiteral("Exportar MIDI")}};
    for (const Export& file : exports) {
        const QString path = journey::exportPath(QStringLiteral("Zurel"), journey::songName(), file.suffix);
        const bool first = file.suffix == exports.first().suffix;
        const auto seen = testsupport::answerFileDialog(path, [first] {
            if (first) {
                testsupport::saveSettledScreenshot(QStringLiteral("journey-10-exportar.png"));
            }
        });
        press(file.card);
        QVERIFY2(seen->shown, qPrintable(file.card));
        QCOMPARE(seen->title, file.title);
        QCOMPARE(seen->proposed, path);
        QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Exportado a %1").arg(path));
    }
}

// Ctrl+Q: the stored song is written without a question and the window goes.
void MusicSteps::quit()
{
    testsupport::saveSettledScreenshot(QStringLiteral("journey-11-antes-de-salir.png"));
    pressKeys(fileAction(QStringLiteral("Salir")));
    QTRY_VERIFY(!m_window->isVisible());
}

// As the program starts: the application prepared, the saved theme applied.
static void prepareLikeTheProgram(QApplication& app)
{
    prepareApplication(app);
    ThemeManager::instance()->applySavedTheme();
}

int main(int argc, char** argv)
{
    return journey::runSteps<MusicSteps>(argc, argv, prepareLikeTheProgram);
}

#include "step_zurel.moc"
