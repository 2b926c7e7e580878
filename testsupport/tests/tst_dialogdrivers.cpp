#include "testsupport/filedialogdriver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testselect.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The child run of this binary that shows what a test without an answer gets.
const char* const kChildVariable = "ORVANE_DRIVER_CHILD";

bool isChild()
{
    return qEnvironmentVariableIsSet(kChildVariable);
}

} // namespace

// Each function fails on purpose; the parent suite runs them one by one in a child process.
class DialogDriverChildren : public QObject
{
    Q_OBJECT

private slots:
    void child_unansweredBox()
    {
        QMessageBox::question(nullptr, QStringLiteral("Nuevo proyecto"),
                              QStringLiteral("¿Descartar los cambios?"));
    }

    void child_fileDriverMeetsAMessageBox()
    {
        testsupport::answerFileDialog(QStringLiteral("/tmp/a.svg"));
        QMessageBox::warning(nullptr, QStringLiteral("Fendra"), QStringLiteral("No se pudo."));
    }

    void child_driverFromAnEarlierFunction_1() { testsupport::whenModalShown([](QWidget*) {}); }

    void child_driverFromAnEarlierFunction_2()
    {
        QMessageBox::information(nullptr, QStringLiteral("Después"), QStringLiteral("Nadie"));
    }
};

class DialogDriverTest : public QObject
{
    Q_OBJECT

private slots:
    void unansweredDialog_failsTheTestNamingIt_data()
    {
        QTest::addColumn<QString>("functions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("message box") << "child_unansweredBox"
                                     << "a dialog nobody answered: «Nuevo proyecto» "
                                        "(QMessageBox): ¿Descartar los cambios?";
        QTest::newRow("wrong kind for the file driver")
            << "child_fileDriverMeetsAMessageBox"
            << "expected a file dialog, got «Fendra» (QMessageBox): No se pudo.";
        // A driver set up by one test function does not answer the next one's dialog.
        QTest::newRow("stale driver")
            << "child_driverFromAnEarlierFunction_1 child_driverFromAnEarlierFunction_2"
            << "a dialog nobody answered: «Después» (QMessageBox): Nadie";
    }

    void unansweredDialog_failsTheTestNamingIt()
    {
        QFETCH(QString, functions);
        QFETCH(QString, expected);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), functions.split(QLatin1Char(' ')));
        // Only a bound for a broken watch: a working one ends the child within seconds.
        QVERIFY2(child.waitForFinished(120000), "the dialog was left open");
        const QString output = QString::fromUtf8(child.readAll());
        QVERIFY2(output.contains(QStringLiteral("FAIL!")), qPrintable(output));
        QVERIFY2(output.contains(expected), qPrintable(output));
        QVERIFY(child.exitCode() != 0);
    }

    void drivers_answerInTheOrderTheyWereSetUp()
    {
        QStringList seen;
        testsupport::whenModalShown([&](QWidget* dialog) {
            seen << dialog->windowTitle();
            qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Yes)->click();
        });
        testsupport::whenModalShown([&](QWidget* dialog) {
            seen << dialog->windowTitle();
            qobject_cast<QInputDialog*>(dialog)->setTextValue(QStringLiteral("Ana"));
            qobject_cast<QInputDialog*>(dialog)->accept();
        });
        QCOMPARE(QMessageBox::question(nullptr, QStringLiteral("uno"), QStringLiteral("¿?")),
                 QMessageBox::Yes);
        bool ok = false;
        QCOMPARE(QInputDialog::getText(nullptr, QStringLiteral("dos"), QStringLiteral("Nombre:"),
                                       QLineEdit::Normal, QString(), &ok),
                 QStringLiteral("Ana"));
        QVERIFY(ok);
        QCOMPARE(seen, (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    }

    // The check that a step opens no dialog: it closes one that comes, and leaves no driver
    // behind for the dialog after it.
    void modalShownDuring_answersOnlyTheStep()
    {
        QVERIFY(!testsupport::modalShownDuring([] {}));
        QMessageBox::StandardButton answer = QMessageBox::Yes;
        QVERIFY(testsupport::modalShownDuring([&] {
            answer = QMessageBox::question(nullptr, QStringLiteral("aviso"), QStringLiteral("¿?"));
        }));
        QCOMPARE(answer, QMessageBox::NoButton); // closed unanswered

        QString seen;
        testsupport::whenModalShown([&](QWidget* dialog) {
            seen = dialog->windowTitle();
            qobject_cast<QMessageBox*>(dialog)->button(QMessageBox::Ok)->click();
        });
        QVERIFY(!testsupport::modalShownDuring([] {}));
        QMessageBox::information(nullptr, QStringLiteral("después"), QStringLiteral("Nadie"));
        QCOMPARE(seen, QStringLiteral("después"));
    }

    // A question the dialog itself asks while the driver answers it (here: overwrite?)
    // is answered by the driver set up next.
    void fileDriver_typesThePathAndAnswersNestedQuestions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("exists");
        QTest::newRow("new file") << "Mi casa.svg" << false;
        QTest::newRow("existing file, overwrite asked") << "Mi casa.svg" << true;
        QTest::newRow("a name beyond ASCII") << "Canción del río.svg" << false;
    }

    void fileDriver_typesThePathAndAnswersNestedQuestions()
    {
        QFETCH(QString, name);
        QFETCH(bool, exists);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString question;
        const auto seen = testsupport::answerFileDialog(path, [&] {
            if (!exists)
                return;
            testsupport::whenModalShown([&](QWidget* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                QVERIFY(box);
                question = box->windowTitle();
                box->button(QMessageBox::Yes)->click();
            });
        });
        // Proposed in another folder, with another name: the driver must not take it.
        const QString chosen = QFileDialog::getSaveFileName(
            nullptr, QStringLiteral("Exportar SVG"), QDir::tempPath() + QStringLiteral("/dibujo.svg"),
            QStringLiteral("SVG (*.svg)"), nullptr, QFileDialog::DontUseNativeDialog);
        QCOMPARE(chosen, path);
        QVERIFY(seen->shown);
        QCOMPARE(seen->title, QStringLiteral("Exportar SVG"));
        QCOMPARE(seen->filters, QStringList{QStringLiteral("SVG (*.svg)")});
        QCOMPARE(seen->proposed, QDir::tempPath() + QStringLiteral("/dibujo.svg"));
        QCOMPARE(question.isEmpty(), !exists);
    }

    void fileDriver_missingFolderOrCancel_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing folder") << "falta/casa.svg";
        QTest::newRow("cancel") << "";
    }

    void fileDriver_missingFolderOrCancel()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
        const auto seen = testsupport::answerFileDialog(path);
        const QString chosen = QFileDialog::getSaveFileName(
            nullptr, QStringLiteral("Exportar"), dir.filePath(QStringLiteral("x.svg")), QString(),
            nullptr, QFileDialog::DontUseNativeDialog);
        QVERIFY(seen->shown);
        QCOMPARE(chosen, path);
    }

    void waitUntilFolderListed_listsWhatTheDialogShows()
    {
        // Given a folder with a subfolder, a drawing, a file of another kind and a hidden one
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("proyectos")));
        for (const char* name : {"casa.svg", "notas.txt", ".oculto.svg"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // When a save dialog for drawings opens on it, then once the helper returns, with no
        // event handled in between, the dialog lists the subfolder and the drawing only
        QFileDialog dialog(nullptr, QStringLiteral("Exportar SVG"), dir.path(),
                           QStringLiteral("SVG (*.svg)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.show();
        QVERIFY(testsupport::waitUntilFolderListed(&dialog));
        auto* model = dialog.findChild<QFileSystemModel*>();
        const QModelIndex folder = model->index(dir.path());
        QStringList listed;
        for (int row = 0; row < model->rowCount(folder); ++row)
            listed << model->index(row, 0, folder).data().toString();
        listed.sort();
        QCOMPARE(listed, (QStringList{QStringLiteral("casa.svg"), QStringLiteral("proyectos")}));
        // Any other dialog is ready at once.
        QMessageBox box;
        QVERIFY(testsupport::waitUntilFolderListed(&box));
    }
};

int runDialogDriverTests(int argc, char** argv)
{
    if (isChild()) {
        DialogDriverChildren children;
        return testsupport::execOwnTests(&children, argc, argv);
    }
    DialogDriverTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_dialogdrivers.moc"
