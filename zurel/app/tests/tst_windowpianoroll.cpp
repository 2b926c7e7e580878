// The piano roll's grid in the window shows the song as it is now: its key, meter and
// chords after every change, everywhere on the screen and not only where notes moved.
#include "windowfixture.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/app/localstorageprovider.h"
#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"

#include "zurel/model/project.h"
#include "zurel/views/trackarranger.h"

#include "testsupport/modaldriver.h"
#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

using namespace windowfixture;

namespace {

constexpr int kWaitMs = 5000;

// What a probe expects at a row (a beat into it) or at a beat's bar-line column.
enum class Look { Plain, OutOfKey, TonicChord, DominantChord, BarLine, NoBarLine };

struct Probe
{
    double beat = 0;
    int pitch = 0;
    Look before = Look::Plain;
    Look after = Look::Plain;
};

QColor blend(const QColor& under, const QColor& over, int alpha)
{
    const auto mix = [alpha](int a, int b) { return (b * alpha + a * (255 - alpha) + 127) / 255; };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()),
                  mix(under.blue(), over.blue()));
}

bool near(const QColor& a, const QColor& b)
{
    const int tolerance = 3;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

// What the window system has of the grid: the backing store offscreen, the screen on a
// real X server. A region the view did not repaint keeps what it showed before.
QImage shownGrid(const MainWindow& window)
{
    const QWidget* viewport = pianoRollViewport(window);
    const QPoint origin = viewport->mapTo(&window, QPoint(0, 0));
    return window.screen()
        ->grabWindow(window.winId(), origin.x(), origin.y(), viewport->width(), viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The grid painted anew from the song.
QImage freshGrid(const MainWindow& window)
{
    return pianoRollViewport(window)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool showsTheSong(const MainWindow& window)
{
    return shownGrid(window) == freshGrid(window);
}

// A row's fill a little right of a beat: its brightest pixel over 20 px, so hatching and
// grid lines drop out.
QColor rowFill(const QImage& image, const MainWindow& window, double beat, int pitch)
{
    const QPoint at = pianoRollPoint(window, beat, pitch);
    QColor best(Qt::black);
    for (int x = at.x() + 3; x < at.x() + 23; ++x) {
        const QColor pixel = image.pixelColor(x, at.y());
        if (pixel.lightness() > best.lightness())
            best = pixel;
    }
    return best;
}

bool looks(const QImage& image, const MainWindow& window, const Probe& probe, Look look)
{
    const CanvasColors& colours = canvasColors();
    const QColor background = colours[CanvasColor::PianoRollBackground];
    const QColor fill = rowFill(image, window, probe.beat, probe.pitch);
    // A bar line is 2 px wide, ending at the beat's x; a beat or subdivision line is the
    // 1 px at the beat's x alone.
    const QPoint at = pianoRollPoint(window, probe.beat, probe.pitch);
    const QColor leftOfBeat = image.pixelColor(at.x() - 1, at.y());
    switch (look) {
    case Look::Plain: return near(fill, background);
    case Look::OutOfKey: {
        const QColor tint = colours[CanvasColor::OutOfKeyRow];
        return near(fill, blend(background, tint, tint.alpha()));
    }
    case Look::TonicChord: return near(fill, blend(background, QColor(0xe53935), 38));
    case Look::DominantChord: return near(fill, blend(background, QColor(0x1e88e5), 38));
    case Look::BarLine: {
        const QColor line = colours[CanvasColor::BarLine];
        return near(leftOfBeat, blend(background, line, line.alpha()));
    }
    case Look::NoBarLine: return near(leftOfBeat, background);
    }
    return false;
}

QString describeProbe(const QImage& image, const MainWindow& window, const Probe& probe)
{
    const QPoint at = pianoRollPoint(window, probe.beat, probe.pitch);
    return QStringLiteral("beat %1 pitch %2: fill %3, left of the beat %4")
        .arg(probe.beat)
        .arg(probe.pitch)
        .arg(rowFill(image, window, probe.beat, probe.pitch).name(),
             image.pixelColor(at.x() - 1, at.y()).name());
}

// Every probe shows its look in what the window system has of the grid.
void checkProbes(const MainWindow& window, const QList<Probe>& probes, bool after)
{
    const QImage shown = shownGrid(window);
    for (const Probe& probe : probes) {
        QVERIFY2(looks(shown, window, probe, after ? probe.after : probe.before),
                 qPrintable((after ? QStringLiteral("after: ") : QStringLiteral("before: "))
                            + describeProbe(shown, window, probe)));
    }
}

// D major, chord I (D F# A) over the first bar.
Project* songInDWithTonic(const QString& name)
{
    auto* song = new Project;
    song->name = name;
    song->keySignature = {2, KeyMode::Major};
    song->harmonyTrack.insertEvent(0, song->timeSignature.barLength(), 1, ChordExtension::Triad,
                                   song->timeSignature.barLength());
    return song;
}

// Moves a combo box `steps` entries down with the keyboard, as a user does.
void stepDown(QComboBox* combo, int steps)
{
    combo->setFocus();
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
}

// The new-project dialog, accepted after `act` set its fields.
void answerNewProject(bool* answered, std::function<void(QDialog*)> act = {})
{
    testsupport::whenModalShown([answered, act](QWidget* widget) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog) {
            widget->close();
            return;
        }
        *answered = true;
        if (act)
            act(dialog);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
}

} // namespace

Q_DECLARE_METATYPE(Probe)

class WindowPianoRollTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void pianoRollBackground_followsTheSong_data();
    void pianoRollBackground_followsTheSong();
    void pianoRollBackground_screenshot();

private:
    std::unique_ptr<StagedResources> resources;
};

void WindowPianoRollTest::initTestCase()
{
    resources = std::make_unique<StagedResources>();
    QVERIFY(resources->isValid());
    qunsetenv("ZUREL_CONTENT_URL");
}

void WindowPianoRollTest::init()
{
    // The probes read the light theme's colours; the open dialog lists this run's song only.
    ThemeManager::instance()->setDark(false);
    LocalStorageProvider store{QString()};
    for (const ProjectInfo& info : store.listProjects())
        store.deleteProject(info.id);
}

void WindowPianoRollTest::cleanupTestCase()
{
    resources.reset();
}

void WindowPianoRollTest::pianoRollBackground_followsTheSong_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<Probe>>("probes");
    using L = Look;
    // C major shows C#, D#, F#, G#, A# as out of key; D major C, D#, F, G#, A#.
    QTest::newRow("key C to D on the ribbon")
        << "key"
        << QList<Probe>{{1, 61, L::OutOfKey, L::Plain}, {1, 65, L::Plain, L::OutOfKey},
                        {1, 66, L::OutOfKey, L::Plain}, {1, 64, L::Plain, L::Plain}};
    // C minor: E, A and B leave the key, Eb and Ab come in.
    QTest::newRow("mode major to minor on the ribbon")
        << "mode"
        << QList<Probe>{{1, 63, L::OutOfKey, L::Plain}, {1, 64, L::Plain, L::OutOfKey},
                        {1, 68, L::OutOfKey, L::Plain}, {1, 69, L::Plain, L::OutOfKey}};
    // G on the timeline: chord V (G B D) over the first bar only.
    QTest::newRow("chord added on the timeline")
        << "chord"
        << QList<Probe>{{1, 67, L::Plain, L::DominantChord}, {1, 71, L::Plain, L::DominantChord},
                        {1, 62, L::Plain, L::DominantChord}, {5, 67, L::Plain, L::Plain},
                        {1, 64, L::Plain, L::Plain}};
    // A new song in 6/8: bars of 3 beats.
    QTest::newRow("meter: a new song in 6/8")
        << "meter"
        << QList<Probe>{{3, 62, L::NoBarLine, L::BarLine}, {4, 62, L::BarLine, L::NoBarLine}};
    // From D major with chord I to a new song in C major without chords.
    QTest::newRow("new song")
        << "new"
        << QList<Probe>{{1, 62, L::TonicChord, L::Plain}, {1, 66, L::TonicChord, L::OutOfKey},
                        {1, 65, L::OutOfKey, L::Plain}, {1, 61, L::Plain, L::OutOfKey}};
    // From the blank song to a stored one in D major, 3/4, with chord I.
    QTest::newRow("open a stored song")
        << "open"
        << QList<Probe>{{1, 62, L::Plain, L::TonicChord}, {1, 61, L::OutOfKey, L::Plain},
                        {1, 65, L::Plain, L::OutOfKey}, {3, 64, L::NoBarLine, L::BarLine}};
}

void WindowPianoRollTest::pianoRollBackground_followsTheSong()
{
    QFETCH(QString, change);
    QFETCH(QList<Probe>, probes);

    // Given the window showing its song, fully painted.
    const auto window = showWindow();
    QVERIFY(window);
    if (change == QLatin1String("new")) {
        std::unique_ptr<Project> before(songInDWithTonic(QString()));
        window->project->keySignature = before->keySignature;
        window->project->harmonyTrack = before->harmonyTrack;
        window->snapshotAndRefresh();
        pianoRollViewport(*window)->update();
    }
    if (change == QLatin1String("open")) {
        std::unique_ptr<Project> stored(songInDWithTonic(QStringLiteral("Otra")));
        stored->timeSignature = {3, 4, false};
        stored->harmonyTrack = HarmonyTrack();
        stored->harmonyTrack.insertEvent(0, 3, 1, ChordExtension::Triad, 3);
        QVERIFY(window->storage->saveProject(QStringLiteral("otra"), *stored));
    }
    QTRY_VERIFY_WITH_TIMEOUT(showsTheSong(*window), kWaitMs);
    checkProbes(*window, probes, false);
    if (QTest::currentTestFailed())
        return;

    // When the user changes it.
    bool answered = true;
    BoxLog boxes;
    if (change == QLatin1String("key")) {
        stepDown(window->ribbon->keyCombo, 2);
        QCOMPARE(window->project->keySignature.rootPitchClass, 2);
    } else if (change == QLatin1String("mode")) {
        stepDown(window->ribbon->modeCombo, 1);
        QCOMPARE(window->project->keySignature.mode, KeyMode::Minor);
    } else if (change == QLatin1String("chord")) {
        window->arranger->setFocus();
        QTest::keyClick(window->arranger, Qt::Key_G);
        QCOMPARE(window->project->harmonyTrack.blocks.size(), 1);
    } else if (change == QLatin1String("meter")) {
        answered = false;
        answerNewProject(&answered, [](QDialog* dialog) {
            auto* meter = dialog->findChildren<QComboBox*>(QString(), Qt::FindDirectChildrenOnly)
                              .value(0);
            QVERIFY(meter);
            stepDown(meter, 3);
            QCOMPARE(meter->currentText(), QStringLiteral("6/8"));
        });
        clickCard(*window, QStringLiteral("Nueva"));
        QCOMPARE(window->project->timeSignature, (TimeSignature{6, 8, true}));
    } else if (change == QLatin1String("new")) {
        answered = false;
        answerBox(QMessageBox::Discard, &boxes);
        answerNewProject(&answered);
        clickCard(*window, QStringLiteral("Nueva"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(window->project->harmonyTrack.isEmpty());
    } else if (change == QLatin1String("open")) {
        answered = false;
        testsupport::whenModalShown([&answered](QWidget* shown) {
            auto* dialog = qobject_cast<QDialog*>(shown);
            QVERIFY(dialog);
            answered = true;
            QCOMPARE(dialog->findChild<QListWidget*>()->count(), 1);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        });
        clickCard(*window, QStringLiteral("Abrir"));
        QCOMPARE(window->currentProjectId, QStringLiteral("otra"));
    }
    QVERIFY(answered);

    // Then the grid shows the song as it is now, everywhere, at once.
    QTRY_VERIFY_WITH_TIMEOUT(showsTheSong(*window), kWaitMs);
    checkProbes(*window, probes, true);
}

void WindowPianoRollTest::pianoRollBackground_screenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (app_x_views)");
    // Given the maximised window on C major with a melody.
    const auto window = showWindow();
    QVERIFY(window);
    MelodyBlock& block = window->project->tracks[0].melodyBlocks[0];
    for (int i = 0; i < 4; ++i)
        block.notes.append(NoteEvent{64 + i, 4.0 + i, 1.0, 100});
    window->snapshotAndRefresh();
    pianoRollViewport(*window)->update();
    QTRY_VERIFY_WITH_TIMEOUT(showsTheSong(*window), kWaitMs);

    // When the key goes to D on the ribbon and chord V of D (A C# E) goes in on the timeline.
    stepDown(window->ribbon->keyCombo, 2);
    window->arranger->setFocus();
    QTest::keyClick(window->arranger, Qt::Key_A);
    QCOMPARE(window->project->harmonyTrack.blocks.size(), 1);

    // Then the screen shows D major's rows and the new chord, and nothing of C major.
    QTRY_VERIFY_WITH_TIMEOUT(showsTheSong(*window), kWaitMs);
    const QImage shot = testsupport::saveScreenshot(QStringLiteral("zurel-piano-roll-followed.png"));
    QVERIFY(!shot.isNull());
    const QWidget* viewport = pianoRollViewport(*window);
    const QPoint origin = viewport->mapToGlobal(QPoint(0, 0));
    const QImage grid = shot.copy(QRect(origin, viewport->size()));
    using L = Look;
    const QList<Probe> probes{{1, 61, L::Plain, L::DominantChord}, {1, 69, L::Plain, L::DominantChord},
                              {1, 65, L::Plain, L::OutOfKey}, {1, 66, L::Plain, L::Plain},
                              {5, 61, L::Plain, L::Plain}};
    for (const Probe& probe : probes)
        QVERIFY2(looks(grid, *window, probe, probe.after),
                 qPrintable(describeProbe(grid, *window, probe)));
}

static int runWindowPianoRollTests(int argc, char** argv)
{
    WindowPianoRollTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runWindowPianoRollTests);

#include "tst_windowpianoroll.moc"
