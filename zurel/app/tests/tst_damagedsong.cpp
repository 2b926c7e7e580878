// A stored song whose file holds values the editor cannot take: opening it says what was
// replaced, and the first save over it keeps the file as it was beside it, whatever saves.
#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/app/projectstorageprovider.h"
#include "zurel/model/project.h"

#include "common/qtspanish.h"

#include "testsupport/modaldriver.h"
#include "testsupport/filebytes.h"
#include "testsupport/plantedlink.h"
#include "testsupport/screenshot.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"

#include <QDialog>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

using namespace windowfixture;

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

const QString kId = QStringLiteral("zamba");
const QString kReplaced = QStringLiteral(
    "Abrir proyecto|Algunos datos de «%1» no se pudieron leer y se reemplazaron: %2");
const QString kLostTracks = QStringLiteral(
    "Obra sin pistas|«%1» se abrió sin sus pistas porque no se pudieron leer. Si la guardás, el "
    "archivo anterior queda aparte como «project.json.original». ¿Guardarla así?");

// The pupil's file: the tempo, the meter and a note's pitch written as text.
const QByteArray kTextNumbers = R"({"name": "Zamba", "bpm": "90",
  "timeSignature": {"numerator": "3", "denominator": 4},
  "tracks": [{"name": "Melodía", "melodyBlocks": [{"notes": [{"pitch": "67", "startBeat": 1}]}]}]}
)";
const QByteArray kTracksText = R"({"name": "Zamba", "bpm": 90, "tracks": "Melodía"}
)";

// The song kId's file, the copy kept beside it and what the file holds.
QString fileOf(const MainWindow& window)
{
    return window.storage->projectFolder(kId) + QStringLiteral("/project.json");
}

QString originalOf(const MainWindow& window)
{
    return fileOf(window) + QStringLiteral(".original");
}

QJsonObject storedObject(const MainWindow& window)
{
    return QJsonDocument::fromJson(readBytes(fileOf(window))).object();
}

// The song as the editor itself writes it.
QByteArray cleanSong()
{
    Project song;
    song.name = QStringLiteral("Zamba");
    song.bpm = 90;
    song.timeSignature = {3, 4, false};
    Track track;
    track.name = QStringLiteral("Melodía");
    MelodyBlock block;
    block.notes.append(NoteEvent{67, 1.0, 1.0, 100});
    track.melodyBlocks.append(block);
    song.tracks.append(track);
    return QJsonDocument(song.toJson()).toJson(QJsonDocument::Indented);
}

// The window, shown, with `file` stored as the song kId.
std::unique_ptr<MainWindow> windowWithStored(const QByteArray& file)
{
    auto window = showWindow();
    if (window && !writeBytes(fileOf(*window), file))
        window.reset();
    return window;
}

// Opens the song kId as the launcher does, answering and logging the box it shows then.
void openAnswering(MainWindow& window, BoxLog* log)
{
    answerBox(QMessageBox::Ok, log);
    window.openProjectById(kId);
}

int firstPitch(const Project& song)
{
    for (const Track& track : song.tracks)
        for (const MelodyBlock& block : track.melodyBlocks)
            if (!block.notes.isEmpty())
                return block.notes.first().pitch;
    return -1;
}

// Ctrl and `key` on the window, once it is active again after the boxes it showed.
[[nodiscard]] bool pressCtrl(MainWindow& window, Qt::Key key)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    QTest::keyClick(&window, key, Qt::ControlModifier);
    return true;
}

// A second stored song, "otra", for the open dialog to offer.
bool storeOtherSong(MainWindow& window)
{
    Project other;
    other.name = QStringLiteral("Otra");
    return window.storage->saveProject(QStringLiteral("otra"), other);
}

// What the pupil does with the song: "ctrl+s", the "ribbon"'s Guardar, "close" the window,
// "new" (its dialog cancelled) or "open" the other song.
void saveOrLeave(MainWindow& window, const QString& how, BoxLog* log)
{
    if (how == "ctrl+s") {
        QVERIFY(pressCtrl(window, Qt::Key_S));
    } else if (how == "ribbon") {
        clickCard(window, QStringLiteral("Guardar"));
    } else if (how == "close") {
        QVERIFY(!testsupport::modalShownDuring([&] { QVERIFY(window.close()); }));
    } else if (how == "new") {
        cancelAnyDialog(log);
        QVERIFY(pressCtrl(window, Qt::Key_N));
        QCOMPARE(*log, QStringList{QStringLiteral("Nuevo proyecto")});
    } else {
        bool chosen = false;
        testsupport::whenModalShown([&chosen](QWidget* shown) {
            auto* list = shown->findChild<QListWidget*>();
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->data(Qt::UserRole).toString() == QStringLiteral("otra"))
                    list->setCurrentRow(row);
            chosen = true;
            shown->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
        });
        QVERIFY(pressCtrl(window, Qt::Key_O));
        QVERIFY(chosen);
        QCOMPARE(window.currentProjectId, QStringLiteral("otra"));
    }
}

// Saves the screen with the box shown as `name` once it is on screen and painted, notes
// whether the whole box lies on the screen, and answers it with `button`.
void shootBox(const QString& name, QMessageBox::StandardButton button, bool* shot, bool* onScreen)
{
    testsupport::whenModalShown([=](QWidget* dialog) {
        *shot = QTest::qWaitForWindowExposed(dialog);
        dialog->repaint();
        *shot = *shot && !testsupport::saveScreenshot(name).isNull();
        *onScreen = QGuiApplication::primaryScreen()->availableGeometry().contains(
            dialog->frameGeometry());
        qobject_cast<QMessageBox*>(dialog)->button(button)->click();
    });
}

} // namespace

class DamagedSongTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void open_saysWhatWasReplaced_firstSaveKeepsTheFile_data();
    void open_saysWhatWasReplaced_firstSaveKeepsTheFile();
    void firstSave_keepsTheFile_whateverSavesIt_data();
    void firstSave_keepsTheFile_whateverSavesIt();
    void unchanged_leavingWritesNothing_data();
    void unchanged_leavingWritesNothing();
    void lostTracks_writtenOverOnlyWhenThePupilSaysSo_data();
    void lostTracks_writtenOverOnlyWhenThePupilSaysSo();
    void keptCopyRefused_savesNothing();
    void damagedSong_screenshots();

private:
    std::unique_ptr<StagedResources> resources;
};

void DamagedSongTest::initTestCase()
{
    resources = std::make_unique<StagedResources>();
    QVERIFY(resources->isValid());
}

void DamagedSongTest::init()
{
    // Each test starts on an empty store.
    const auto window = makeWindow();
    QVERIFY(QDir(window->storage->projectFolder(QString())).removeRecursively());
    QVERIFY(QDir().mkpath(window->storage->projectFolder(QString())));
}

void DamagedSongTest::cleanupTestCase()
{
    resources.reset();
}

void DamagedSongTest::open_saysWhatWasReplaced_firstSaveKeepsTheFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("replaced"); // the list in the message; empty: no message
    QTest::addColumn<bool>("lostTracks");
    QTest::addColumn<int>("bpm");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("tracks");
    QTest::addColumn<int>("pitch"); // of the first note; -1: none

    QTest::newRow("clean, as the editor writes it") << cleanSong() << "" << false << 90 << 3 << 1 << 67;
    QTest::newRow("numbers written as text")
        << kTextNumbers << "tempo, compás, altura de 1 nota" << false << 120 << 4 << 1 << 60;
    QTest::newRow("numbers beyond their range")
        << QByteArray(R"({"name": "Zamba", "bpm": 500, "tracks": [{"volume": 3,
                          "melodyBlocks": [{"notes": [{"pitch": 200}, {"pitch": 300}]}]}]})")
        << "tempo, volumen de 1 pista, altura de 2 notas" << false << 240 << 4 << 1 << 127;
    QTest::newRow("tracks a text") << kTracksText << "pistas" << true << 90 << 4 << 0 << -1;
    QTest::newRow("every track unreadable")
        << QByteArray(R"({"name": "Zamba", "tracks": [1, "Bajo"]})") << "2 pistas" << true << 120
        << 4 << 2 << -1;
}

void DamagedSongTest::open_saysWhatWasReplaced_firstSaveKeepsTheFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, replaced);
    QFETCH(bool, lostTracks);
    QFETCH(int, bpm);
    QFETCH(int, numerator);
    QFETCH(int, tracks);
    QFETCH(int, pitch);

    // Given the stored file, opened as the launcher opens it
    const auto window = windowWithStored(file);
    QVERIFY(window);
    BoxLog log;
    if (replaced.isEmpty())
        QVERIFY(!testsupport::modalShownDuring([&] { window->openProjectById(kId); }));
    else
        openAnswering(*window, &log);

    // Then it says what was replaced, and the song holds the defaults in their place
    QCOMPARE(log, replaced.isEmpty() ? QStringList() : QStringList{kReplaced.arg("Zamba", replaced)});
    QCOMPARE(window->currentProjectId, kId);
    QCOMPARE(window->project->bpm, bpm);
    QCOMPARE(window->project->timeSignature.numerator, numerator);
    QCOMPARE(window->project->tracks.size(), tracks);
    QCOMPARE(firstPitch(*window->project), pitch);
    QCOMPARE(readBytes(fileOf(*window)), file); // opening writes nothing
    QVERIFY(!QFileInfo::exists(originalOf(*window)));

    // When the pupil saves (saying yes to writing over lost tracks), then the file as it was
    // is kept beside the song's new file
    log.clear();
    if (lostTracks)
        answerBox(QMessageBox::Save, &log);
    QVERIFY(pressCtrl(*window, Qt::Key_S));
    QCOMPARE(log, lostTracks ? QStringList{kLostTracks.arg("Zamba")} : QStringList());
    QCOMPARE(storedObject(*window), window->project->toJson());
    if (replaced.isEmpty())
        QVERIFY(!QFileInfo::exists(originalOf(*window)));
    else
        QCOMPARE(readBytes(originalOf(*window)), file);

    // and neither a second save of a changed song nor closing touch the kept copy again
    window->project->bpm = 100;
    QVERIFY(!testsupport::modalShownDuring([&] { QVERIFY(pressCtrl(*window, Qt::Key_S)); }));
    QCOMPARE(storedObject(*window).value("bpm").toInt(), 100);
    window->project->bpm = 110;
    window->snapshotAndRefresh();
    QVERIFY(!testsupport::modalShownDuring([&] { QVERIFY(window->close()); }));
    QCOMPARE(storedObject(*window).value("bpm").toInt(), 110);
    if (replaced.isEmpty())
        QVERIFY(!QFileInfo::exists(originalOf(*window)));
    else
        QCOMPARE(readBytes(originalOf(*window)), file);
}

void DamagedSongTest::firstSave_keepsTheFile_whateverSavesIt_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+S") << "ctrl+s";
    QTest::newRow("the ribbon's Guardar") << "ribbon";
    QTest::newRow("closing the window") << "close";
    QTest::newRow("Obra nueva, its dialog cancelled") << "new";
    QTest::newRow("opening another song") << "open";
}

void DamagedSongTest::firstSave_keepsTheFile_whateverSavesIt()
{
    QFETCH(QString, how);

    // Given the pupil's damaged song open, and another stored song
    const auto window = windowWithStored(kTextNumbers);
    QVERIFY(window);
    QVERIFY(storeOtherSong(*window));
    BoxLog log;
    openAnswering(*window, &log);
    QCOMPARE(log.size(), 1);

    // When something saves it for the first time (leaving it saves only a changed song)
    log.clear();
    window->project->tracks[0].name = QStringLiteral("Melodía cambiada");
    window->snapshotAndRefresh();
    saveOrLeave(*window, how, &log);
    if (QTest::currentTestFailed())
        return;

    // Then the file as it was is kept, and the song's file holds what the editor showed
    QCOMPARE(readBytes(originalOf(*window)), kTextNumbers);
    const QJsonObject stored = storedObject(*window);
    QCOMPARE(stored.value("bpm").toInt(), 120);
    QCOMPARE(stored.value("name").toString(), QStringLiteral("Zamba"));
}

void DamagedSongTest::unchanged_leavingWritesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("how");
    for (const char* how : {"close", "new", "open"}) {
        QTest::newRow(qPrintable(QStringLiteral("damaged, %1").arg(QLatin1String(how))))
            << kTextNumbers << QString::fromLatin1(how);
        QTest::newRow(qPrintable(QStringLiteral("tracks lost, %1").arg(QLatin1String(how))))
            << kTracksText << QString::fromLatin1(how);
        QTest::newRow(qPrintable(QStringLiteral("clean, %1").arg(QLatin1String(how))))
            << cleanSong() << QString::fromLatin1(how);
    }
}

// Opened and left without a change: the file is not written at all, damaged or not, and no
// question is asked about a file that stays as it was.
void DamagedSongTest::unchanged_leavingWritesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, how);
    const auto window = windowWithStored(file);
    QVERIFY(window);
    QVERIFY(storeOtherSong(*window));
    const QDateTime written = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile stored(fileOf(*window));
        QVERIFY(stored.open(QIODevice::ReadWrite));
        QVERIFY(stored.setFileTime(written, QFileDevice::FileModificationTime));
    }
    BoxLog log;
    if (file == cleanSong())
        window->openProjectById(kId); // nothing to report
    else
        openAnswering(*window, &log);
    log.clear();
    saveOrLeave(*window, how, &log);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(readBytes(fileOf(*window)), file);
    QCOMPARE(QFileInfo(fileOf(*window)).lastModified().toUTC(), written);
    QVERIFY(!QFileInfo::exists(originalOf(*window)));
}

void DamagedSongTest::lostTracks_writtenOverOnlyWhenThePupilSaysSo_data()
{
    QTest::addColumn<QString>("how"); // "save" (Ctrl+S) or "close"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("open"); // the window still open afterwards
    QTest::newRow("Ctrl+S, Cancelar") << "save" << int(QMessageBox::Cancel) << false << true;
    QTest::newRow("Ctrl+S, Guardar") << "save" << int(QMessageBox::Save) << true << true;
    QTest::newRow("closing, Cancelar") << "close" << int(QMessageBox::Cancel) << false << true;
    QTest::newRow("closing, Descartar") << "close" << int(QMessageBox::Discard) << false << false;
    QTest::newRow("closing, Guardar") << "close" << int(QMessageBox::Save) << true << false;
}

void DamagedSongTest::lostTracks_writtenOverOnlyWhenThePupilSaysSo()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, written);
    QFETCH(bool, open);

    // Given a song whose tracks could not be read, with a note the pupil added since
    const auto window = windowWithStored(kTracksText);
    QVERIFY(window);
    BoxLog log;
    openAnswering(*window, &log);
    QCOMPARE(log, QStringList{kReplaced.arg("Zamba", "pistas")});
    window->project->tracks.append(Track());
    window->project->tracks[0].melodyBlocks.append(MelodyBlock());
    window->project->tracks[0].melodyBlocks[0].notes.append(NoteEvent{64, 0.0, 1.0, 90});
    window->snapshotAndRefresh();

    // When it is saved or closed, the question comes first, with Enter on Cancelar
    QString asked;
    int defaultButton = -1;
    bool offersDiscard = false;
    testsupport::whenModalShown([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        asked = box->windowTitle() + QLatin1Char('|') + box->text();
        defaultButton = int(box->standardButton(box->defaultButton()));
        offersDiscard = box->button(QMessageBox::Discard);
        box->button(QMessageBox::StandardButton(answer))->click();
    });
    if (how == "save")
        QVERIFY(pressCtrl(*window, Qt::Key_S));
    else
        QCOMPARE(window->close(), !open);
    QCOMPARE(asked, kLostTracks.arg("Zamba"));
    QCOMPARE(defaultButton, int(QMessageBox::Cancel));
    QCOMPARE(offersDiscard, how == "close"); // Descartar closes without writing

    // Then the file is written over only on Guardar, with the file as it was kept beside it
    QCOMPARE(window->isVisible(), open);
    if (written) {
        QCOMPARE(readBytes(originalOf(*window)), kTracksText);
        QCOMPARE(storedObject(*window).value("tracks").toArray().size(), 1);
    } else {
        QCOMPARE(readBytes(fileOf(*window)), kTracksText);
        QVERIFY(!QFileInfo::exists(originalOf(*window)));
    }
}

void DamagedSongTest::keptCopyRefused_savesNothing()
{
    // Given the pupil's damaged song open, and another user's link where its copy would go
    const auto window = windowWithStored(kTextNumbers);
    QVERIFY(window);
    QTemporaryDir scratch;
    testsupport::PlantedLink link(scratch.path());
    QVERIFY(link.plant(testsupport::PlantedLink::At::File, originalOf(*window)));
    BoxLog log;
    openAnswering(*window, &log);

    // When it is saved, then the save says why it failed and writes nothing anywhere
    log.clear();
    answerBox(QMessageBox::Ok, &log);
    QVERIFY(pressCtrl(*window, Qt::Key_S));
    QCOMPARE(log, QStringList{QStringLiteral("Guardar|No pude guardar la obra.\n\nNo pude guardar "
                                             "%1: es un enlace.")
                                  .arg(originalOf(*window))});
    QCOMPARE(readBytes(fileOf(*window)), kTextNumbers);
    QString difference;
    QVERIFY2(link.victimUntouched(&difference), qPrintable(difference));
}

void DamagedSongTest::damagedSong_screenshots()
{
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (app_x_damaged)");
    QVERIFY(orvane::installQtSpanish(*qApp)); // as start-up does: what a user sees
    const auto dropSpanish = qScopeGuard([] {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    });
    // Given a song whose tracks could not be read, as the pupil opens and then saves it
    const auto window = windowWithStored(kTracksText);
    QVERIFY(window);
    bool shot = false;
    bool onScreen = false;
    shootBox(QStringLiteral("zurel-obra-con-reemplazos.png"), QMessageBox::Ok, &shot, &onScreen);
    window->openProjectById(kId);
    QVERIFY(shot);
    QVERIFY(onScreen);

    shot = onScreen = false;
    shootBox(QStringLiteral("zurel-obra-sin-pistas.png"), QMessageBox::Cancel, &shot, &onScreen);
    QVERIFY(pressCtrl(*window, Qt::Key_S));
    QVERIFY(shot);
    QVERIFY(onScreen);
    QCOMPARE(readBytes(fileOf(*window)), kTracksText);
}

static int runDamagedSongTests(int argc, char** argv)
{
    DamagedSongTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
ORVANE_REGISTER_SUITE(runDamagedSongTests);

#include "tst_damagedsong.moc"
