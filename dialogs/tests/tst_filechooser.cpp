/*
 * Tests the file chooser from the cleaning of a name up to the real dialogs. The two name tests
 * are driven by data tables, and the dialog tests first arm a helper that answers the modal
 * dialog, then make the call that blocks on it. They work in the folder that
 * platform::documentsFolder gives, and the Spanish test puts its own files there and removes them
 * again.
 */
#include "dialogs/filechooser.h"
#include "platform/platform.h"
#include "common/qtspanish.h"
#include "testsupport/filedialogdriver.h"
#include "testsupport/modaldriver.h"
#include "testsupport/testselect.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QTest>
#include <QTranslator>

class FileChooserTest : public QObject
{
    Q_OBJECT

private slots:
    // Rows for the test of the same name; Qt Test pairs the two by the _data suffix and runs the
    // test once per row.
    void fileNameFromTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Mi casa" << "Mi casa";
        QTest::newRow("accents kept") << "Canción del río" << "Canción del río";
        QTest::newRow("separators") << "a/b\\c" << "a_b_c";
        // Two refused characters in a row give two underscores, as nothing is merged: ">:" becomes
        // "__", and so does the closing quote with the star.
        QTest::newRow("refused by Windows") << "¿Qué? <1>:2|\"3\"*" << "¿Qué_ _1__2__3__";
        QTest::newRow("spaces around") << "  Tema 1  " << "Tema 1";
        QTest::newRow("trailing dots") << "Fin..." << "Fin";
        // Both dots count as trailing, so nothing is left and the caller has to supply a name.
        QTest::newRow("parent folder") << ".." << "";
        QTest::newRow("control character") << QStringLiteral("a\tb") << "a_b";
        QTest::newRow("empty") << "" << "";
    }

    void fileNameFromTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(orvane::fileNameFromTitle(title), expected);
    }

    void proposedSavePath_liesInTheAppsDocumentsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("named") << "Mi casa" << "Mi casa.svg";
        // The slashes become underscores before the name joins the folder, so the dots that remain
        // are plain characters of one file name and cannot climb out of the folder.
        QTest::newRow("a path is no way out") << "../../etc/x" << ".._.._etc_x.svg";
        // The slash turns into "_" before the trimming, so the name is not empty and the fallback
        // stays unused.
        QTest::newRow("nothing left") << " / " << "_.svg";
        // An empty name is the case that brings in the fallback "dibujo".
        QTest::newRow("unnamed") << "" << "dibujo.svg";
    }

    void proposedSavePath_liesInTheAppsDocumentsFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, fileName);
        const QString documents = orvane::platform::documentsFolder();
        // The test runs in its build folder; nothing may be proposed relative to it.
        QVERIFY(!documents.startsWith(QDir::currentPath()));
        const QString path = orvane::proposedSavePath(QStringLiteral("Fendra"), name,
                                                      QStringLiteral("dibujo"), QStringLiteral(".svg"));
        QCOMPARE(path, documents + QStringLiteral("/Fendra/") + fileName);
        // Asking for a proposal has the side effect of creating the app's folder.
        QVERIFY(QFileInfo(documents + QStringLiteral("/Fendra")).isDir());
    }

    void chooseSaveFile_offersTheProposedPath()
    {
        const QString proposed = orvane::proposedSavePath(
            QStringLiteral("Zurel"), QStringLiteral("Tema"), QStringLiteral("obra"), QStringLiteral(".wav"));
        // Cuts the four characters of ".wav" and adds a new ending, so the answer differs from the
        // proposal and the test can tell a returned choice from an echoed proposal.
        const QString chosen = proposed.chopped(4) + QStringLiteral(" final.wav");
        // Has to come before chooseSaveFile, which does not return until its dialog is closed.
        const auto seen = testsupport::answerFileDialog(chosen);
        QCOMPARE(orvane::chooseSaveFile(nullptr, QStringLiteral("Exportar WAV"), proposed,
                                        QStringLiteral("WAV (*.wav)")),
                 chosen);
        QVERIFY(seen->shown);
        QCOMPARE(seen->proposed, proposed);
        QCOMPARE(seen->title, QStringLiteral("Exportar WAV"));
    }

    void chooseOpenFile_startsInTheDocumentsFolder()
    {
        // An empty answer stands for a dialog left without a choice, for which the chooser returns
        // an empty text.
        const auto seen = testsupport::answerFileDialog(QString());
        QCOMPARE(orvane::chooseOpenFile(nullptr, QStringLiteral("Importar audio"),
                                        QStringLiteral("Audio (*.wav)")),
                 QString());
        QVERIFY(seen->shown);
        QCOMPARE(seen->folder,
                 QFileInfo(orvane::platform::documentsFolder()).absoluteFilePath());
    }

    // What a pupil reads in the dialog: Qt's Spanish, the folders' type and dates in
    // Spanish (the test binary set the programs' locale before its application, as they do).
    void chooseOpenFile_speaksSpanish()
    {
        // Given a folder and a file dated in April in the documents folder.
        const QString documents = orvane::platform::documentsFolder();
        // The folder and the file give the dialog one row of each kind, as the type column is
        // checked on a folder and the date column on a file.
        QVERIFY(QDir().mkpath(documents + QStringLiteral("/Canciones")));
        QFile file(documents + QStringLiteral("/coro.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("RIFF"), qint64(4));
        QVERIFY(file.flush()); // a later write would date it again
        const QDateTime april(QDate(2024, 4, 5), QTime(14, 7));
        // setFileTime needs the file open, so this comes before close.
        QVERIFY(file.setFileTime(april, QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(orvane::installQtSpanish(*qApp));

        // When the open dialog shows them.
        QStringList headers;
        QStringList folder;
        QStringList sound;
        bool shown = false;
        // The lambda runs inside the blocking chooseOpenFile call below, so the locals it holds by
        // reference are still alive.
        testsupport::whenModalShown([&](QWidget* dialog) {
            shown = true;
            // With some other modal widget the cast gives null and the lists stay empty; the
            // dialog is still closed, so the test fails at its checks and does not hang.
            auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
            if (fileDialog) {
                folder = testsupport::fileDialogRow(fileDialog, QStringLiteral("Canciones"),
                                                    &headers);
                sound = testsupport::fileDialogRow(fileDialog, QStringLiteral("coro.wav"));
            }
            dialog->close();
        });
        orvane::chooseOpenFile(nullptr, QStringLiteral("Importar audio"),
                               QStringLiteral("Audio (*.wav)"));
        // Cleaning up comes before the checks, because a failing QVERIFY or QCOMPARE returns from
        // the test at once and would leave the translator and the files to the tests after it.
        delete qApp->findChild<QTranslator*>();
        QDir(documents + QStringLiteral("/Canciones")).removeRecursively();
        QFile::remove(file.fileName());

        // Then nothing of it is in English.
        QVERIFY(shown);
        QCOMPARE(headers, (QStringList{"Nombre", "Tamaño", "Tipo", "Última modificación"}));
        // Column 2 is the type and column 3 the date, in the order of the headers above. value()
        // gives an empty text for a row that was not found, so the comparison fails without
        // reading out of range.
        QCOMPARE(folder.value(2), QStringLiteral("Carpeta"));
        const QString date = sound.value(3);
        QCOMPARE(date, QLocale(QLocale::Spanish, QLocale::Argentina)
                           .toString(april, QLocale::ShortFormat));
        QVERIFY2(!date.contains(QStringLiteral("Apr")), qPrintable(date));
    }
};

int runFileChooserTests(int argc, char** argv)
{
    FileChooserTest test;
    return testsupport::execOwnTests(&test, argc, argv);
}

#include "tst_filechooser.moc"
