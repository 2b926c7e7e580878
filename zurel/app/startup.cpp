/*
 * Reads the command line and carries out the two kinds of run: the console self-test, which ends
 * with an exit code, and the editor, which ends with its event loop. The self-test settles its
 * output folder before any step runs; the editor applies the theme, creates the services, shows
 * the window and then opens a song named in the arguments. An environment variable adds a text
 * dump of widget sizes to an editor run.
 */
#include "zurel/app/startup.h"

#include "zurel/app/editorservices.h"
#include "zurel/app/mainwindow.h"
#include "zurel/app/selftest.h"
#include "zurel/theme/thememanager.h"

#include "common/qtspanish.h"
#include "common/savefile.h"
#include "glyphs/igualadorsimbolos.h"
#include "platform/platform.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

const QString kSelfTest = QStringLiteral("--selftest");
const QString kOpen = QStringLiteral("--open");
const QString kProyecto = QStringLiteral("--proyecto");

// The argument after the first `option`; false when the option is missing or last.
bool valueAfter(const QStringList& arguments, const QString& option, QString* value)
{
    const int at = arguments.indexOf(option);
    // With three arguments, an option at index 2 gives at + 1 = 3, so no value follows. `value` is
    // left untouched on false.
    if (at < 0 || at + 1 >= arguments.size())
        return false;
    *value = arguments.at(at + 1);
    return true;
}

// Qt derives default settings and data locations from the application and organization names, so
// changing them moves those places.
void setApplicationNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zurel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1"));
}

QString resourcesBesideProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
}

void dumpWidget(QTextStream& out, const QWidget* widget, int depth)
{
    if (!widget->isVisible())
        return;
    // An invalid size hint is -1, so the minimum size wins then. A hint of 80 with a minimum of
    // 120 prints 120.
    const int width = qMax(widget->sizeHint().width(), widget->minimumSize().width());
    const int height = qMax(widget->sizeHint().height(), widget->minimumSize().height());
    // Below depth 2 a widget under 40 pixels gets no line, but its children are still visited, so
    // a tall one inside it shows up.
    if (depth <= 2 || height >= 40) {
        out << QString(depth * 2, QLatin1Char(' ')) << widget->metaObject()->className();
        if (!widget->objectName().isEmpty())
            out << " #" << widget->objectName();
        out << "  min=" << width << 'x' << height << "  actual=" << widget->width() << 'x'
            << widget->height() << '\n';
    }
    if (depth > 8)
        return;
    // Child windows are left out because the caller already starts from each top-level widget;
    // they would be listed twice.
    for (const QObject* child : widget->children()) {
        const auto* childWidget = qobject_cast<const QWidget*>(child);
        if (childWidget && !childWidget->isWindow())
            dumpWidget(out, childWidget, depth + 1);
    }
}

} // namespace

QString resourcesFolder(const QString& programFolder, const QString& currentFolder)
{
    const QString beside = programFolder + QStringLiteral("/resources");
    if (QDir(beside).exists())
        return beside;
    // Returned without checking that it exists, so the caller may get a folder that is not there.
    return currentFolder + QStringLiteral("/resources");
}

bool hasSelfTestOption(const QStringList& arguments)
{
    // Also true when the option comes last, where valueAfter gives false and the default folder is
    // used.
    return arguments.contains(kSelfTest);
}

QString selfTestFolderFromArguments(const QStringList& arguments)
{
    QString folder;
    if (valueAfter(arguments, kSelfTest, &folder))
        return folder;
    return defaultSelfTestFolder();
}

bool projectIdFromArguments(const QStringList& arguments, QString* id)
{
    // "--open" wins by its presence: when it is there without a value the result is false, and
    // "--proyecto" is not tried.
    if (arguments.contains(kOpen))
        return valueAfter(arguments, kOpen, id);
    return valueAfter(arguments, kProyecto, id);
}

int runSelfTestProgram(QCoreApplication& app)
{
    // The calls below are static, but they need a living application object, which the parameter
    // guarantees.
    Q_UNUSED(app);
    setApplicationNames();
    const QStringList arguments = QCoreApplication::arguments();
    QString folder;
    if (!valueAfter(arguments, kSelfTest, &folder)) {
        // The shared temporary folder: a name planted there by someone else is refused.
        folder = defaultSelfTestFolder();
        // Attached here because the refusal below prints before runSelfTest, which attaches the
        // console itself, is reached.
        orvane::platform::attachConsole();
        QString error;
        if (!prepareDefaultSelfTestFolder(folder, &error)) {
            std::fprintf(stdout, "FALLO: %s\n", error.toUtf8().constData());
            return 1;
        }
    }
    return runSelfTest(resourcesBesideProgram(), folder);
}

void prepareApplication(QApplication& app)
{
    // The application is the filter's parent and deletes it.
    app.installEventFilter(new orvane::IgualadorSimbolos(&app));
    setApplicationNames();
    QApplication::setWindowIcon(QIcon(resourcesBesideProgram() + QStringLiteral("/icons/zurel_256.png")));
    orvane::installQtSpanish(app);
}

int runEditor(QApplication& app)
{
    // Applied before the window exists, so its widgets are built under the saved theme.
    ThemeManager::instance()->applySavedTheme();
    // Made once for the whole run; the window is destroyed before them.
    // The bank loads while the window comes up; playback, previews and audio exports wait.
    EditorServices services(resourcesFolder(QCoreApplication::applicationDirPath(), QDir::currentPath()),
                            EditorServices::BankLoad::InBackground);
    MainWindow window(services);
    window.showMaximized();
    orvane::medirAlturasSiHaceFalta();
    QString id;
    if (projectIdFromArguments(QCoreApplication::arguments(), &id))
        window.openProjectById(id);
    return app.exec();
}

namespace orvane {

void medirAlturasSiHaceFalta()
{
    const QString ruta = qEnvironmentVariable("MEDIR_ALTURAS");
    if (ruta.isEmpty())
        return;
    // The timer fires from the event loop, two seconds on, when the window has been laid out.
    // `ruta` is captured by value because this function has returned by then.
    QTimer::singleShot(2000, Qt::CoarseTimer, [ruta] { volcarAlturas(ruta); });
}

void volcarAlturas(const QString& ruta)
{
    QString texto;
    QTextStream salida(&texto);
    for (const QWidget* ventana : QApplication::topLevelWidgets())
        dumpWidget(salida, ventana, 0);
    // The stream buffers its output; without the flush `texto` could lack the last lines when it
    // is saved.
    salida.flush();
    orvane::saveFile(ruta, texto.toUtf8());
}

} // namespace orvane
