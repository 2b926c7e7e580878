// The editor commands as a new user meets them, on a real X server: a track added from the
// ribbon, a variation card clicked, another dropped on the timeline, a voice file imported.
#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"
#include "common/qtspanish.h"
#include "zurel/app/startup.h"
#include "zurel/theme/thememanager.h"
#include "zurel/app/transportcontrols.h"

#include "zurel/audio/playbackengine.h"
#include "zurel/model/project.h"
#include "zurel/views/arrangergridview.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/trackarranger.h"
#include "zurel/views/variationbutton.h"

#include "soundfiles.h"

#include "testsupport/filedialogdriver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include "platform/platform.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <memory>

using namespace windowfixture;

namespace {

// The ribbon card above `caption`.
QToolButton* ribbonCard(QWidget* ribbon, const QString& caption)
{
    for (QLabel* label : ribbon->findChildren<QLabel*>()) {
        if (label->text() == caption)
            if (auto* card = label->parentWidget()->findChild<QToolButton*>())
                return card;
    }
    return nullptr;
}

// What the timeline gets when a card is let go over it: enter, move, drop at one point.
void dropCard(QWidget* viewport, const QPoint& pos, const VariationButton& card)
{
    QMimeData data;
    data.setData(VariationButton::kMimeType,
                 VariationButton::dragPayload(card.rhythmId, card.layerId, card.section,
                                              card.variantIndex));
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

// Screen x of the first pixel of `colour` on the row, scanning from `fromX` to `toX`; -1 when none.
int firstX(const QImage& shot, int y, int fromX, int toX, const QColor& colour)
{
    for (int x = fromX; x <= toX; ++x) {
        if (shot.pixelColor(x, y) == colour)
            return x;
    }
    return -1;
}

} // namespace

class EditorCommandsScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void arranged_screenshot();
    void importDialog_screenshot();

private:
    std::unique_ptr<StagedResources> m_resources;
};

void EditorCommandsScreenTest::initTestCase()
{
    if (!testsupport::onRealXServer())
        return; // the shot skips itself
    m_resources = std::make_unique<StagedResources>();
    QVERIFY(m_resources->isValid());
    QVERIFY(orvane::installQtSpanish(*qApp));
    ThemeManager::instance()->setDark(false);
}

void EditorCommandsScreenTest::cleanupTestCase()
{
    delete qApp->findChild<QTranslator*>();
    m_resources.reset();
}

void EditorCommandsScreenTest::arranged_screenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (app_x_commands)");
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString voiceFile = files.filePath(QStringLiteral("coro.wav"));
    QVERIFY(soundfiles::write(voiceFile, soundfiles::wavPcm16(), 44100, 1,
                              soundfiles::tone(330, 3.0, 44100, 0.5f)));

    const auto window = makeWindow();
    window->setGeometry(QApplication::primaryScreen()->availableGeometry());
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), 30000));

    // A new melody track from the ribbon.
    QToolButton* add = ribbonCard(window->ribbon, QStringLiteral("Agregar"));
    QVERIFY(add);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(window->project->tracks.size(), 2);
    QCOMPARE(window->project->tracks.at(1).name, QStringLiteral("Zurel 2"));

    // A one-bar card clicked goes to the playhead (bar 1).
    VariationButton* ending = variationCard(window->loopBrowser, LoopSection::Final, 1);
    QVERIFY(ending);
    QTest::mouseClick(ending, Qt::LeftButton);
    QCOMPARE(window->project->tracks.size(), 3);
    const int accompaniment = 2;
    QCOMPARE(window->project->tracks.at(accompaniment).loopBlocks.size(), 1);
    QCOMPARE(window->project->tracks.at(accompaniment).loopBlocks.first().startBeat, 0.0);

    // Another card let go in the middle of bar 3 starts at bar 3.
    VariationButton* normal = variationCard(window->loopBrowser, LoopSection::Normal, 1);
    QVERIFY(normal);
    TrackArranger* arranger = window->arranger;
    QWidget* viewport = arranger->view->viewport();
    const int laneTop = arranger->laneTopForNoteTrack(accompaniment);
    QVERIFY(laneTop >= 0);
    const auto laneRow = [&](int track) {
        for (const LaneInfo& lane : arranger->lanes)
            if (lane.kind == LaneKind::NoteTrackLane && lane.index == track)
                return lane.top + lane.height / 2;
        return -1;
    };
    const double beatsPerBar = 4;
    const QPoint dropAt = arranger->view->mapFromScene(
        QPointF((2 * beatsPerBar + 1.5) * TrackArranger::kPixelsPerBeat, laneRow(accompaniment)));
    dropCard(viewport, dropAt, *normal);
    QCOMPARE(window->project->tracks.at(accompaniment).loopBlocks.size(), 2);
    QCOMPARE(window->project->tracks.at(accompaniment).loopBlocks.at(1).startBeat, 8.0);

    // A voice file through the ribbon's "Importar" and its file dialog.
    QToolButton* import = ribbonCard(window->ribbon, QStringLiteral("Importar"));
    QVERIFY(import);
    // Typed into the name field as a user does, and grabbed before it is confirmed.
    bool answered = false;
    const auto seen = testsupport::answerFileDialog(voiceFile, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(testsupport::waitUntilFolderListed(dialog));
        QVERIFY(testsupport::paintForScreenshot(dialog));
        testsupport::saveScreenshot(QStringLiteral("zurel-import-dialog.png"));
        answered = true;
    });
    QTest::mouseClick(import, Qt::LeftButton);
    QVERIFY(answered);
    QCOMPARE(window->project->audioTracks.size(), 1);
    QCOMPARE(window->project->audioTracks.first().clips.size(), 1);

    QVERIFY(testsupport::paintForScreenshot(window.get()));
    const QImage shot = testsupport::saveScreenshot(QStringLiteral("zurel-main-arranged.png"));
    QVERIFY(!shot.isNull());

    // The loop colour in the accompaniment lane: from bar 1, a gap in bar 2, again from bar 3.
    const QColor loop(QStringLiteral("#00695c"));
    const auto screen = [&](double beat, int sceneY) {
        return viewport->mapToGlobal(arranger->view->mapFromScene(
            QPointF(beat * TrackArranger::kPixelsPerBeat, sceneY)));
    };
    const int y = screen(0, laneRow(accompaniment)).y();
    const int bar2 = screen(beatsPerBar, 0).x();
    const int bar3 = screen(2 * beatsPerBar, 0).x();
    const int bar5 = screen(4 * beatsPerBar, 0).x();
    QVERIFY2(firstX(shot, y, screen(0, 0).x(), bar2, loop) >= 0, "no loop colour in bar 1");
    const int dropped = firstX(shot, y, bar2 + 4, bar5, loop);
    QVERIFY2(std::abs(dropped - bar3) <= 3,
             qPrintable(QStringLiteral("dropped block at x %1, bar 3 at %2").arg(dropped).arg(bar3)));

    // The clip colour in the voice lane.
    int voiceRow = -1;
    for (const LaneInfo& lane : arranger->lanes)
        if (lane.kind == LaneKind::AudioTrackLane && lane.index == 0)
            voiceRow = lane.top + lane.height / 2;
    QVERIFY(voiceRow >= 0);
    const int voiceY = screen(0, voiceRow).y();
    QVERIFY2(firstX(shot, voiceY, screen(0, 0).x(), bar3, QColor(QStringLiteral("#c2185b"))) >= 0,
             "no clip colour in the voice lane");
}

// The import dialog as a pupil meets it, in Spanish: Qt's own words, a folder's type and the
// files' dates (zurel-import-dialog-es.png).
void EditorCommandsScreenTest::importDialog_screenshot()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (app_x_commands)");
    // Given a folder and a voice file dated in April in the documents folder, where the
    // dialog starts.
    const QString documents = orvane::platform::documentsFolder();
    const QString folder = documents + QStringLiteral("/Ensayos");
    const QString voiceFile = documents + QStringLiteral("/coro.wav");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(soundfiles::write(voiceFile, soundfiles::wavPcm16(), 44100, 1,
                              soundfiles::tone(330, 1.0, 44100, 0.5f)));
    const QDateTime april(QDate(2024, 4, 5), QTime(14, 7));
    {
        QFile file(voiceFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(april, QFileDevice::FileModificationTime));
    }
    const auto window = makeWindow();
    window->setGeometry(QApplication::primaryScreen()->availableGeometry());
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // When "Importar" opens the dialog.
    QStringList headers;
    QStringList folderRow;
    QStringList voiceRow;
    QString accept;
    QImage shot;
    testsupport::whenModalShown([&](QWidget* dialog) {
        if (auto* fileDialog = qobject_cast<QFileDialog*>(dialog)) {
            folderRow = testsupport::fileDialogRow(fileDialog, QStringLiteral("Ensayos"), &headers);
            voiceRow = testsupport::fileDialogRow(fileDialog, QStringLiteral("coro.wav"));
            if (auto* buttons = fileDialog->findChild<QDialogButtonBox*>())
                if (QPushButton* open = buttons->button(QDialogButtonBox::Open))
                    accept = open->text();
            fileDialog->repaint();
            shot = testsupport::saveScreenshot(QStringLiteral("zurel-import-dialog-es.png"));
        }
        dialog->close();
    });
    QToolButton* import = ribbonCard(window->ribbon, QStringLiteral("Importar"));
    QVERIFY(import);
    QTest::mouseClick(import, Qt::LeftButton);
    QDir(folder).removeRecursively();
    QFile::remove(voiceFile);

    // Then it reads in Spanish.
    QVERIFY(!shot.isNull());
    QCOMPARE(headers, (QStringList{"Nombre", "Tamaño", "Tipo", "Última modificación"}));
    QCOMPARE(accept, QStringLiteral("&Abrir"));
    QCOMPARE(folderRow.value(2), QStringLiteral("Carpeta"));
    QCOMPARE(voiceRow.value(3), QStringLiteral("5/4/24 14:07"));
    QVERIFY(window->project->audioTracks.isEmpty());
}

static int runEditorCommandsScreenTests(int argc, char** argv)
{
    EditorCommandsScreenTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runEditorCommandsScreenTests);

#include "tst_editorcommandsscreen.moc"
