// The journey's launcher steps on the real window: a new pupil's profile, then, after each
// editor's part, the work reopened from the recent files, which starts the staged editor of
// the suite copy as a process of its own.
#include "lanzador.h"
#include "stepmain.h"
#include "xwindows.h"

#include "testsupport/mouseinput.h"
#include "testsupport/screencolors.h"
#include "testsupport/screenshot.h"
#include "tolvara/arranque.h"
#include "tolvara/ventanalauncher.h"
#include "tolvara/vistaapps.h"
#include "tolvara/vistaperfiles.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <memory>

namespace {

constexpr int kStartMs = 60000; // an editor of the sanitizer build takes a while to start

QString suiteFolder()
{
    return qEnvironmentVariable(journey::kSuiteVariable);
}

// The launcher as a pupil starts it: its window, shown, on the screen it chose.
std::unique_ptr<tolvara::VentanaLauncher> startLauncher()
{
    auto window = std::make_unique<tolvara::VentanaLauncher>(suiteFolder());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

template <typename Screen>
Screen* currentScreen(tolvara::VentanaLauncher& window)
{
    auto* screens = window.findChild<QStackedWidget*>(QStringLiteral("pantallas"));
    return screens ? qobject_cast<Screen*>(screens->currentWidget()) : nullptr;
}

// Whether a program just started has drawn its window: its area of the screen shows more
// than a plain fill.
bool drawn(const QRect& area)
{
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(area);
    return testsupport::distinctColours(shown) > 16;
}

// Ends, when the step is over, the programs whose windows came up on the X server after it
// began (the editor the launcher started), unless they ended by themselves.
class StartedPrograms
{
public:
    explicit StartedPrograms(journey::XWindows& server)
        : m_server(server)
    {
        for (const journey::XTopLevel& window : server.mapped())
            m_before.append(window.id);
    }
    ~StartedPrograms()
    {
        for (const journey::XTopLevel& window : m_server.mapped()) {
            if (!m_before.contains(window.id) && window.pid > 0
                && window.pid != QCoreApplication::applicationPid() && !journey::processEnded(window.pid))
                ::kill(pid_t(window.pid), SIGKILL);
        }
    }
    // The titles of the windows that came up since, for a failure message.
    QStringList newTitles()
    {
        QStringList titles;
        for (const journey::XTopLevel& window : m_server.mapped()) {
            if (!m_before.contains(window.id))
                titles.append(window.title);
        }
        return titles;
    }

private:
    journey::XWindows& m_server;
    QList<quint32> m_before;
};

} // namespace

class LauncherSteps : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(testsupport::onRealXServer(), "the journey runs on a real X server");
        QVERIFY(!suiteFolder().isEmpty());
    }

    // A pupil on a computer without the school service creates her profile, and her
    // session opens on the apps screen with both editors ready.
    void newProfile()
    {
        const auto window = startLauncher();
        QVERIFY(window);
        QTRY_VERIFY(currentScreen<tolvara::VistaPerfiles>(*window));
        testsupport::saveSettledScreenshot(QStringLiteral("journey-01-perfiles.png"));

        bool asked = false;
        crearPerfil(*window, journey::profileName(), [&asked](QWidget* prompt) {
            QVERIFY(QTest::qWaitForWindowExposed(prompt));
            testsupport::saveSettledScreenshot(QStringLiteral("journey-02-nuevo-perfil.png"));
            asked = true;
        });
        QVERIFY(asked);

        QTRY_VERIFY(currentScreen<tolvara::VistaApps>(*window));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("encabezado"))->text(),
                 QStringLiteral("Sesión de %1").arg(journey::profileName()));
        for (const char* app : {"zurel", "fendra"}) {
            auto* card = window->findChild<QToolButton*>(QStringLiteral("tarjeta_") + QLatin1String(app));
            QVERIFY2(card && card->isEnabled(), app);
        }
        testsupport::saveSettledScreenshot(QStringLiteral("journey-03-apps.png"));
    }

    void reopenSong()
    {
        reopen(QStringLiteral("zurel"), journey::songName(),
               QStringLiteral("Zurel — %1").arg(journey::songName()), 12);
    }

    void reopenDrawing()
    {
        reopen(QStringLiteral("fendra"), journey::houseName(),
               QStringLiteral("%1 — Fendra").arg(journey::houseName()), 18);
    }

private:
    // The launcher started again resumes the pupil's session; a double click on the work in
    // "Recientes" starts its editor on it, which the test then closes as the pupil would.
    // The screenshots are numbered from `shot`.
    void reopen(const QString& app, const QString& name, const QString& title, int shot)
    {
        journey::XWindows server;
        QVERIFY(server.isConnected());
        QVERIFY2(server.withTitle(title).id == 0, "the editor is open already");

        const auto window = startLauncher();
        QVERIFY(window);
        QTRY_VERIFY(currentScreen<tolvara::VistaApps>(*window));
        auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("pestanas"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("Recientes"));
        tabs->setCurrentIndex(0);
        auto* recents = qobject_cast<QListWidget*>(tabs->widget(0));
        QVERIFY(recents);
        QListWidgetItem* row = nullptr;
        for (int i = 0; i < recents->count() && !row; ++i) {
            if (recents->item(i)->text() == name && recents->item(i)->data(Qt::UserRole + 1) == app)
                row = recents->item(i);
        }
        QVERIFY2(row, qPrintable(QStringLiteral("no recent «%1» of %2").arg(name, app)));
        recents->scrollToItem(row);
        testsupport::saveSettledScreenshot(QStringLiteral("journey-%1-recientes.png").arg(shot));

        StartedPrograms started(server);
        testsupport::doubleClick(recents->viewport(), recents->visualItemRect(row).center());

        // The editor's window comes up on the work, as the X server shows it.
        journey::XTopLevel editor;
        QVERIFY2(QTest::qWaitFor([&] { return (editor = server.withTitle(title)).id != 0; }, kStartMs),
                 qPrintable(QStringLiteral("no window «%1» came up; came up: «%2»")
                                .arg(title, started.newTitles().join(QStringLiteral("», «")))));
        QVERIFY(editor.pid > 0 && editor.pid != QCoreApplication::applicationPid());
        QVERIFY2(QTest::qWaitFor([&] { return drawn(editor.geometry); }, kStartMs),
                 "the editor's window stayed blank");
        testsupport::saveSettledScreenshot(QStringLiteral("journey-%1-%2-reabierto.png").arg(shot + 1).arg(app));

        // Closing it ends the program: a stored work is kept without a question.
        QVERIFY(server.askToClose(editor.id));
        QVERIFY2(QTest::qWaitFor([&] { return journey::processEnded(editor.pid); }, kStartMs),
                 "the editor did not end when its window was closed");
    }
};

int main(int argc, char** argv)
{
    return journey::runSteps<LauncherSteps>(argc, argv, tolvara::prepararAplicacion);
}

#include "step_tolvara.moc"
