/*
 * Runs LoopSearchDialog against a local HTTP server that answers, stalls or is already closed.
 * Each test prepares the server, calls makeServices() with its address, then builds the dialog and
 * calls start(), which asks for the catalogue; the answer arrives through the event loop, so tests
 * wait before they read the rows. The list joins three sources: rhythms in the registry, other
 * rhythms of the library, and those in the catalogue that aren't installed. Installing and
 * uninstalling move a rhythm between these groups, and the tests follow that in the rows, the
 * files and the registry.
 */
#include "panelfixtures.h"

#include "testsupport/loopbackhttpserver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/requestsinflight.h"
#include "testsupport/screenshot.h"
#include "common/qtspanish.h"
#include "zurel/theme/thememanager.h"
#include "testsupport/suiteregistry.h"
#include "testsupport/testselect.h"
#include "zurel/content/contentcatalog.h"
#include "zurel/content/contentdownloadmanager.h"
#include "zurel/content/installedcontentregistry.h"
#include "zurel/content/looplibrary.h"
#include "zurel/views/loopbrowser.h"
#include "zurel/views/loopsearchdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using panelfixtures::PanelServices;
using testsupport::HttpReply;
using testsupport::LoopbackHttpServer;

namespace {

// Upper limit for each wait, in milliseconds. The waits end as soon as their condition holds, so
// the size costs time only in a failing run.
constexpr int kWaitMs = 10000;

// %1 takes the catalogue's own error text.
const QString kNoConnection =
    QStringLiteral("Sin conexión al catálogo (%1). Se muestra solo lo instalado.");

// The fixture's rhythms that the registry does not list, as they come with a program.
const QStringList kShipped{"Chacarera — instalado", "Chamamé — instalado", "Roto — instalado"};
// What the dialog lists without the catalogue: the registered Huayno, then those.
const QStringList kInstalled = QStringList{"Huayno — instalado"} + kShipped;

// A copy of one list entry. It stays usable after the dialog refills its list, when the items
// themselves may be gone.
struct Row
{
    QString text;
    QString rhythmId;
    bool installed = false;
};

// Reads the list as it stands now, top to bottom. A role that was never set reads as an empty id
// or as not installed.
QList<Row> rowsOf(QListWidget* list)
{
    QList<Row> rows;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        rows.append({item->text(), item->data(LoopSearchDialog::kRhythmIdRole).toString(),
                     item->data(LoopSearchDialog::kInstalledRole).toBool()});
    }
    return rows;
}

// The visible texts alone, for comparing the whole list in one step.
QStringList textsOf(QListWidget* list)
{
    QStringList texts;
    for (const Row& row : rowsOf(list))
        texts.append(row.text);
    return texts;
}

// Picks by id, since a rhythm changes its row when something is installed or removed.
void selectRhythm(QListWidget* list, const QString& rhythmId)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(LoopSearchDialog::kRhythmIdRole).toString() == rhythmId) {
            list->setCurrentRow(i);
            // Leaves at the first match, so the failure below is reached only when no row has the
            // id. As in any helper, that failure doesn't stop the calling test by itself.
            return;
        }
    }
    QFAIL(qPrintable("no row for " + rhythmId));
}

} // namespace

// Services aren't made in init(), because each test decides the address they are given and, in
// some, closes the server first.
class LoopSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void open_FromBrowser_ConsultingThenRows();
    void catalogue_RowsAndSizes();
    void catalogue_Unreachable_data();
    void catalogue_Unreachable();
    void install_WritesFilesAndRefreshes();
    void install_FailureShowsError();
    void uninstall_RemovesFilesAndRefreshes();
    void buttons_WrongKindOfRow_DoNothing();
    void buttons_EnabledOnlyWhereTheyCanAct_data();
    void buttons_EnabledOnlyWhereTheyCanAct();
    void searchDialog_Screenshot();

private:
    // Call it before makeDialog(), which takes its pointers from the services made here.
    void makeServices(const QUrl& url);
    std::unique_ptr<LoopSearchDialog> makeDialog();

    // Declared before the services, so that it is destroyed after them.
    std::unique_ptr<LoopbackHttpServer> server;
    std::unique_ptr<PanelServices> services;
};

void LoopSearchTest::init()
{
    server = std::make_unique<LoopbackHttpServer>();
    // Started without any route. Tests add what they need, and the address is known from here on.
    QVERIFY(server->start());
}

void LoopSearchTest::cleanup()
{
    // The services go first, so that no request is left open towards a server being destroyed. In
    // some tests the server is already gone by now, and reset() on a null pointer does nothing.
    services.reset();
    server.reset();
}

void LoopSearchTest::makeServices(const QUrl& url)
{
    // An empty address is allowed: it stands for a program with no server configured.
    services = std::make_unique<PanelServices>(url);
    QVERIFY(services->isValid());
    // Enters Huayno in the registry and leaves the library's other rhythms out. That difference
    // decides the order of the rows and which rhythm can be uninstalled.
    services->registerInstalled("huayno");
}

// The caller owns the dialog. As a local of the test it is destroyed before cleanup() takes away
// the services it points to.
std::unique_ptr<LoopSearchDialog> LoopSearchTest::makeDialog()
{
    return std::make_unique<LoopSearchDialog>(services->loops.get(), services->catalog.get(),
                                              services->downloads.get(),
                                              services->registry.get());
}

void LoopSearchTest::open_FromBrowser_ConsultingThenRows()
{
    // Given a catalogue server that never answers, and a browser.
    server->route("/catalog.json", HttpReply::stalled());
    makeServices(server->baseUrl());
    // Far below kWaitMs, so the stalled request ends as a timeout error while the test is still
    // waiting for it.
    services->catalog->setTransferTimeout(500);
    LoopBrowser browser(services->loops.get(), services->instruments.get(),
                        services->catalog.get(), services->downloads.get(),
                        services->registry.get(), services->engine.get());

    // When the search button opens the dialog.
    bool acted = false;
    // The results are kept out here because the dialog no longer exists when they are compared.
    QString firstStatus;
    QStringList firstRows;
    QStringList laterRows;
    QString laterStatus;
    // Set up before the click, because the click opens a modal dialog and returns only when that
    // is closed.
    testsupport::whenModalShown([&](QWidget* widget) {
        auto* dialog = qobject_cast<LoopSearchDialog*>(widget);
        // Should another modal window come up, it is closed so that the click can return. The test
        // then fails on acted and doesn't hang.
        if (!dialog) {
            widget->close();
            return;
        }
        acted = true;
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Buscar más ritmos en línea"));
        QCOMPARE(dialog->size(), QSize(460, 360));
        QCOMPARE(dialog->installButton->text(), QStringLiteral("Instalar ritmo"));
        QCOMPARE(dialog->uninstallButton->text(), QStringLiteral("Desinstalar ritmo"));
        // Read before anything waits, so this is the status from before an answer could arrive.
        firstStatus = dialog->statusLabel->text();
        firstRows = textsOf(dialog->list);
        // The wait keeps events running inside the modal dialog, which is what lets the request
        // time out.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->statusLabel->text() != firstStatus, kWaitMs);
        laterRows = textsOf(dialog->list);
        laterStatus = dialog->statusLabel->text();
        // Close rejects.
        auto* box = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(box);
        // Closing is also what lets the click that opened the dialog return.
        QTest::mouseClick(box->button(QDialogButtonBox::Close), Qt::LeftButton);
    });
    // Everything in the function above has run by the time this returns.
    QTest::mouseClick(browser.searchButton, Qt::LeftButton);

    // Then it first says it is asking, then that it has no connection; the installed rhythm
    // is listed all along.
    QVERIFY(acted);
    QCOMPARE(firstStatus, QStringLiteral("Consultando el catálogo…"));
    QCOMPARE(firstRows, kInstalled);
    // The status contains the catalogue's own message, so the user learns that it was a timeout.
    QCOMPARE(laterStatus, kNoConnection.arg("El servidor de contenido no respondió a tiempo."));
    QCOMPARE(laterRows, kInstalled);
    // The dialog is gone with its close.
    QVERIFY(!browser.findChild<LoopSearchDialog*>());
}

void LoopSearchTest::catalogue_RowsAndSizes()
{
    // The routes must be there before start(), which sends the request.
    panelfixtures::serveCatalog(*server);
    makeServices(server->baseUrl());
    // A rhythm the registry lists but the library does not know shows its id.
    services->registerInstalled("perdido");
    auto dialog = makeDialog();
    dialog->start();
    // Two rhythms from the registry, three others from the library and two from the catalogue make
    // seven. Fewer rows are listed until the answer arrives.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->list->count(), 7, kWaitMs);
    // A successful answer clears the "Consultando" text and puts nothing in its place.
    QCOMPARE(dialog->statusLabel->text(), QString());

    // The registry's rhythms, the library's others, then the catalogue's that are not
    // installed (its Huayno is).
    const QList<Row> rows = rowsOf(dialog->list);
    QCOMPARE(textsOf(dialog->list),
             (QStringList{"Huayno — instalado", "perdido — instalado"} + kShipped
              + QStringList{"Zamba (Folklore) — 1,5 MB para descargar",
                            "Carnavalito (Andina) — 0,5 MB para descargar"}));
    QCOMPARE(rows.at(0).rhythmId, QStringLiteral("huayno"));
    QCOMPARE(rows.at(2).rhythmId, QStringLiteral("chacarera"));
    // Rows 0 to 4 are the two registered rhythms and the three others of the library. The flag
    // must be set for both kinds.
    for (int i = 0; i < 5; ++i)
        QVERIFY(rows.at(i).installed);
    QCOMPARE(rows.at(5).rhythmId, QStringLiteral("zamba"));
    // The catalogue's rows carry their id as well, which is what an install request needs.
    QVERIFY(!rows.at(5).installed && !rows.at(6).installed);
}

void LoopSearchTest::catalogue_Unreachable_data()
{
    QTest::addColumn<bool>("stalled");
    QTest::newRow("refused") << false;
    QTest::newRow("stalled") << true;
}

void LoopSearchTest::catalogue_Unreachable()
{
    QFETCH(bool, stalled);
    QUrl url;
    if (stalled) {
        // The request is accepted and never answered, so it is the client's timeout that ends it.
        server->route("/catalog.json", HttpReply::stalled());
        url = server->baseUrl();
    } else {
        // A port that was just open and is closed now refuses.
        url = server->baseUrl();
        // The address is read first, since it can't be asked for once the server is gone.
        server.reset();
    }
    makeServices(url);
    // Matters for the stalled row only. A refused connection fails without waiting for the limit.
    services->catalog->setTransferTimeout(300);
    // Made before start(), so that even an immediate failure is recorded.
    QSignalSpy failed(services->catalog.get(), &ContentCatalog::catalogFailed);
    auto dialog = makeDialog();
    dialog->start();
    // start() sets this text itself, before any answer can be handled.
    QCOMPARE(dialog->statusLabel->text(), QStringLiteral("Consultando el catálogo…"));

    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, kWaitMs);
    const QString error = failed.at(0).at(0).toString();
    // For a refused connection the wording isn't fixed here, only that there is one. The stalled
    // row has an exact text.
    QVERIFY(!error.isEmpty());
    if (stalled)
        QCOMPARE(error, QStringLiteral("El servidor de contenido no respondió a tiempo."));
    QCOMPARE(dialog->statusLabel->text(), kNoConnection.arg(error));
    QCOMPARE(textsOf(dialog->list), kInstalled);
}

void LoopSearchTest::install_WritesFilesAndRefreshes()
{
    // Given the dialog over a catalogue, and a browser following the library.
    panelfixtures::serveCatalog(*server);
    makeServices(server->baseUrl());
    // Built before the install, so it can know the new style only by following the library's
    // reload.
    LoopBrowser browser(services->loops.get(), services->instruments.get(),
                        services->catalog.get(), services->downloads.get(),
                        services->registry.get(), services->engine.get());
    auto dialog = makeDialog();
    dialog->start();
    // Huayno, the three others and two downloadable rhythms. The row to be installed exists only
    // once the catalogue has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->list->count(), 6, kWaitMs);
    QStringList statuses;
    // Slots run in the order they were connected. The dialog is already built, so it has updated
    // its label when this one reads it. With the dialog as context, the connection ends together
    // with it.
    connect(services->downloads.get(), &ContentDownloadManager::progress, dialog.get(),
            [&] { statuses << dialog->statusLabel->text(); });

    // When the user installs Zamba.
    selectRhythm(dialog->list, "zamba");
    QTest::mouseClick(dialog->installButton, Qt::LeftButton);

    // Then the files are on disk, the registry lists it, the row moved to the installed ones.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->statusLabel->text(), QStringLiteral("zamba instalado."),
                              kWaitMs);
    // One entry means progress was reported once for the whole install, although two files are
    // fetched.
    QCOMPARE(statuses, QStringList{"Descargando zamba..."});
    // An installed rhythm consists of two files in different folders, and both must be there.
    QVERIFY(QFile::exists(services->loopsDir() + "/installed/zamba.content.json"));
    QVERIFY(QFile::exists(services->loopsDir() + "/grooves/zamba.groove.json"));
    QVERIFY(services->registry->isRhythmInstalled("zamba"));
    // Read from the disk, since the check above would also pass for a registry that changed only
    // in memory.
    QFile registryFile(services->loopsDir() + "/installed_registry.json");
    QVERIFY(registryFile.open(QIODevice::ReadOnly));
    QVERIFY(registryFile.readAll().contains("\"zamba\""));
    // Zamba joins the registered rhythms, after Huayno and ahead of the ones that came with the
    // program. Its text loses the style and the size.
    QCOMPARE(textsOf(dialog->list),
             (QStringList{"Huayno — instalado", "Zamba — instalado"} + kShipped
              + QStringList{"Carnavalito (Andina) — 0,5 MB para descargar"}));
    // Zamba can go again.
    selectRhythm(dialog->list, "zamba");
    // The buttons have changed places for this row: before the install it could only be installed.
    QVERIFY(dialog->uninstallButton->isEnabled());
    QVERIFY(!dialog->installButton->isEnabled());
    // The library reload reached the browser: its style list has the new style.
    QVERIFY(browser.styleCombo->findData("folklore") >= 0);
}

void LoopSearchTest::install_FailureShowsError()
{
    // Carnavalito's package is not on the server.
    panelfixtures::serveCatalog(*server);
    // Carnavalito is in the catalogue, so it has a row to select, and the failure comes only when
    // its package is fetched.
    makeServices(server->baseUrl());
    auto dialog = makeDialog();
    dialog->start();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->list->count(), 6, kWaitMs);
    QSignalSpy failed(services->downloads.get(), &ContentDownloadManager::installFailed);

    selectRhythm(dialog->list, "carnavalito");
    // Starts the download. Its answer can't be handled before the event loop runs, so it is still
    // under way at the next click.
    QTest::mouseClick(dialog->installButton, Qt::LeftButton);
    // A second request while the first runs is refused by the manager, shown the same way.
    QTest::mouseClick(dialog->installButton, Qt::LeftButton);
    // The refusal comes at once, with no wait, and takes the place of the progress text.
    QCOMPARE(dialog->statusLabel->text(), QStringLiteral("Error: Ya hay una descarga en curso."));

    // Two failures are expected: first the refused second request, then the first one when its
    // package turns out to be missing.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 2, kWaitMs);
    // The later failure replaces the earlier text. Argument 1 of the signal is the message.
    QCOMPARE(dialog->statusLabel->text(), "Error: " + failed.at(1).at(1).toString());
    QVERIFY(!QFile::exists(services->loopsDir() + "/installed/carnavalito.content.json"));
    // The list is as it was.
    QCOMPARE(dialog->list->count(), 6);
    // The selection survives the failure, so the user can try again without looking for the row.
    QCOMPARE(dialog->list->currentItem()->data(LoopSearchDialog::kRhythmIdRole).toString(),
             QStringLiteral("carnavalito"));
}

void LoopSearchTest::uninstall_RemovesFilesAndRefreshes()
{
    panelfixtures::serveCatalog(*server);
    makeServices(server->baseUrl());
    auto dialog = makeDialog();
    dialog->start();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->list->count(), 6, kWaitMs);

    selectRhythm(dialog->list, "huayno");
    // Uninstalling needs no network and is finished when the click returns, so the checks below
    // don't wait.
    QTest::mouseClick(dialog->uninstallButton, Qt::LeftButton);

    QCOMPARE(dialog->statusLabel->text(),
             QStringLiteral("huayno desinstalado; se liberó el espacio de los instrumentos que "
                            "ya no se usan."));
    QVERIFY(!QFile::exists(services->loopsDir() + "/installed/huayno.content.json"));
    // The file, the registry and the library are checked one by one, as each keeps its own record
    // of the rhythm.
    QVERIFY(!services->registry->isRhythmInstalled("huayno"));
    // Null here shows that the library has been loaded again since the file was removed.
    QVERIFY(!services->loops->findRhythm("huayno"));
    // Back among the downloadable ones.
    QCOMPARE(textsOf(dialog->list),
             (kShipped
              + QStringList{"Huayno (Andina) — 2,0 MB para descargar",
                            "Zamba (Folklore) — 1,5 MB para descargar",
                            "Carnavalito (Andina) — 0,5 MB para descargar"}));
}

void LoopSearchTest::buttons_WrongKindOfRow_DoNothing()
{
    panelfixtures::serveCatalog(*server);
    makeServices(server->baseUrl());
    auto dialog = makeDialog();
    dialog->start();
    // Waits for the downloadable rows, as one of them is selected below.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->list->count(), 6, kWaitMs);
    QSignalSpy installed(services->downloads.get(), &ContentDownloadManager::rhythmInstalled);
    QSignalSpy failed(services->downloads.get(), &ContentDownloadManager::installFailed);
    QSignalSpy uninstalled(services->downloads.get(),
                           &ContentDownloadManager::rhythmUninstalled);
    // Forgets the request for the catalogue, so that the log can only contain what the clicks
    // cause.
    server->clearLog();

    // Install on the installed row, uninstall on a downloadable one, both with no row.
    selectRhythm(dialog->list, "huayno");
    QTest::mouseClick(dialog->installButton, Qt::LeftButton);
    selectRhythm(dialog->list, "zamba");
    QTest::mouseClick(dialog->uninstallButton, Qt::LeftButton);
    // Clears the current row, which is the state of a dialog where nothing has been chosen.
    dialog->list->setCurrentItem(nullptr);
    QTest::mouseClick(dialog->installButton, Qt::LeftButton);
    QTest::mouseClick(dialog->uninstallButton, Qt::LeftButton);
    // Asked before events are processed: a request just sent would be counted here even if the
    // server hadn't seen it yet.
    QCOMPARE(testsupport::requestsInFlight(services->catalog.get()), 0);
    QCoreApplication::processEvents(); // where an answer the clicks queued would come

    // Counts are never negative, so a sum of 0 means that each of the three signals stayed away.
    QCOMPARE(installed.count() + failed.count() + uninstalled.count(), 0);
    // An empty log shows that no click reached the server.
    QCOMPARE(server->requestedPaths(), QStringList());
    QCOMPARE(dialog->statusLabel->text(), QString());
    QVERIFY(QFile::exists(services->loopsDir() + "/installed/huayno.content.json"));
    QCOMPARE(dialog->list->count(), 6);
}

void LoopSearchTest::buttons_EnabledOnlyWhereTheyCanAct_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QStringList>("rhythms");
    // In the order of the list: the registered rhythm, then the others of the library.
    const QStringList installed{"huayno", "chacarera", "chamame", "roto"};
    QTest::newRow("server refuses") << "refused" << installed;
    QTest::newRow("no server address") << "none" << installed;
    // The catalogue has Huayno too, but it is installed and so isn't listed a second time.
    QTest::newRow("server answers")
        << "answers" << installed + QStringList{"zamba", "carnavalito"};
}

void LoopSearchTest::buttons_EnabledOnlyWhereTheyCanAct()
{
    // This local hides the member of the same name, which is why the server itself is written
    // this->server below.
    QFETCH(QString, server);
    QFETCH(QStringList, rhythms);
    // Given the catalogue refused, not configured or served.
    QUrl url;
    // The "none" row matches neither branch and leaves the address empty.
    if (server == QLatin1String("answers")) {
        panelfixtures::serveCatalog(*this->server);
        url = this->server->baseUrl();
    } else if (server == QLatin1String("refused")) {
        url = this->server->baseUrl();
        // Closed only after its address was read, so connections to that port are refused.
        this->server.reset();
    }
    makeServices(url);
    QSignalSpy loaded(services->catalog.get(), &ContentCatalog::catalogLoaded);
    QSignalSpy failed(services->catalog.get(), &ContentCatalog::catalogFailed);
    auto dialog = makeDialog();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->start();
    // One of the two signals has to come in each row. With no address at all the catalogue still
    // reports a failure.
    QTRY_COMPARE_WITH_TIMEOUT(loaded.count() + failed.count(), 1, kWaitMs);
    // Tells which of the two it was, so a served catalogue that failed to load can't pass as an
    // answer.
    QCOMPARE(loaded.count(), server == QLatin1String("answers") ? 1 : 0);

    // Then every installed rhythm is listed, and with no row chosen neither button acts.
    QStringList listed;
    for (const Row& row : rowsOf(dialog->list))
        listed.append(row.rhythmId);
    // Also checks the order and that no rhythm is listed twice.
    QCOMPARE(listed, rhythms);
    // Filling the list must not select a row by itself.
    QVERIFY(!dialog->installButton->isEnabled());
    QVERIFY(!dialog->uninstallButton->isEnabled());

    // Install only for a downloadable row, uninstall only for what the registry installed
    // (the rhythms that came with the program stay).
    for (const QString& rhythmId : rhythms) {
        // Goes through the rows in one dialog, so the buttons must follow each change of row and
        // not only the first.
        selectRhythm(dialog->list, rhythmId);
        const bool downloadable = rhythmId == QLatin1String("zamba")
                                  || rhythmId == QLatin1String("carnavalito");
        QCOMPARE(dialog->installButton->isEnabled(), downloadable);
        // Huayno is the one rhythm that makeServices() registers. The others are installed as
        // well, but not in the registry.
        QCOMPARE(dialog->uninstallButton->isEnabled(), rhythmId == QLatin1String("huayno"));
    }
    // Dropping the selection must disable the buttons again, whatever the last row allowed.
    dialog->list->setCurrentItem(nullptr);
    QVERIFY(!dialog->installButton->isEnabled());
    QVERIFY(!dialog->uninstallButton->isEnabled());
}

void LoopSearchTest::searchDialog_Screenshot()
{
    // The test reads the pixels of the whole screen, which needs a display that really draws the
    // windows.
    if (!testsupport::onRealXServer())
        QSKIP("needs a real X server (views_x_panels runs this under xvfb)");
    // Given the program's look (light theme, Qt's Spanish texts) and a dialog with
    // installed and downloadable rows, one of them selected.
    ThemeManager::instance()->setDark(false);
    orvane::installQtSpanish(*qApp);
    panelfixtures::serveCatalog(*server);
    makeServices(server->baseUrl());
    // Chacarera moves from the library's group to the registry's and isn't listed twice, so the
    // dialog still has six rows.
    services->registerInstalled("chacarera");
    auto dialog = makeDialog();
    dialog->start();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->list->count(), 6, kWaitMs);
    selectRhythm(dialog->list, "zamba");
    // On the downloadable row only "Instalar ritmo" acts, and the screen shows the other
    // one as disabled: its text is much lighter.
    QVERIFY(dialog->installButton->isEnabled());
    QVERIFY(!dialog->uninstallButton->isEnabled());
    // Finds the darkest pixel within a button, which under the light theme belongs to its text.
    // The 4 pixels left out on each side keep the frame from counting as text.
    const auto darkestText = [](const QImage& screen, const QWidget* button) {
        // The picture covers the whole screen, so the button's position is needed in screen
        // coordinates.
        const QRect inside =
            QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).adjusted(4, 4, -4, -4);
        // The greatest possible lightness, so the first pixel read already replaces it or equals
        // it.
        int darkest = 255;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                darkest = std::min(darkest, screen.pixelColor(x, y).lightness());
        return darkest;
    };
    // Takes a new picture on each call. The margin of 60 is on a scale from 0 to 255: with the
    // enabled text at 40, the disabled one must be above 100.
    const auto readsDisabled = [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return darkestText(screen, dialog->uninstallButton)
               > darkestText(screen, dialog->installButton) + 60;
    };
    // Repeated until it holds, since the buttons may be repainted some time after the selection
    // changed.
    QTRY_VERIFY_WITH_TIMEOUT(readsDisabled(), kWaitMs);
    QVERIFY(testsupport::paintForScreenshot(dialog.get()));

    // Taken while the theme is still applied, so it must stay ahead of the two lines that remove
    // it.
    const QImage shot = testsupport::saveScreenshot("zurel-loop-search.png");
    // The style sheet belongs to the application and the settings outlast the test, so both are
    // cleared before the checks below can end it early.
    qApp->setStyleSheet(QString());
    QSettings().clear();
    QVERIFY(!shot.isNull());

    // Every row's text fits the list without eliding.
    const QFontMetrics metrics(dialog->list->font());
    for (int i = 0; i < dialog->list->count(); ++i) {
        // The rectangle is in the viewport's coordinates, as the check below needs.
        const QRect row = dialog->list->visualItemRect(dialog->list->item(i));
        QVERIFY2(metrics.horizontalAdvance(dialog->list->item(i)->text()) < row.width(),
                 qPrintable(dialog->list->item(i)->text()));
        // The row must be visible as a whole without scrolling, so all six have to fit the height
        // of the list.
        QVERIFY(dialog->list->viewport()->rect().contains(row));
    }
    // Nothing of the dialog lies outside the screen grab, and its buttons show whole texts.
    const QRect area(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    // The grab starts at the corner of the screen, so the dialog's screen position can be compared
    // with it directly.
    QVERIFY(shot.rect().contains(area));
    // Includes the Close button of the button box. A button narrower than its size hint would cut
    // its text.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(button->text()));
}

// Hands back the result of the run, so that a failed check reaches whoever started the suite.
static int runLoopSearchTests(int argc, char** argv)
{
    LoopSearchTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}
// Adds this suite next to the others, under a runner name of its own.
ORVANE_REGISTER_SUITE(runLoopSearchTests);

#include "tst_loopsearch.moc"
