/*
 * Tests ReferenceImageLoader::loadWithDialog by answering its dialogs from code. The call blocks
 * until the dialog closes, so each test sets up the answer first and then calls the loader. The
 * cases cover a cancelled dialog, a readable image and a file that is no image, which must raise a
 * warning and give a null image.
 */
#include "fendra/document/referenceimageloader.h"
#include "platform/platform.h"
#include "testsupport/filedialogdriver.h"
#include "testsupport/modaldriver.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

class TestReferenceImage : public QObject
{
    Q_OBJECT

private slots:
    void loadWithDialog_cancelled_givesNullImage();
    void loadWithDialog_imageChosen_givesImage();
    void loadWithDialog_unreadableFile_warnsAndGivesNull();

private:
    // Shared by the tests of this class, so each one writes under its own file name.
    QTemporaryDir m_dir;
};

void TestReferenceImage::loadWithDialog_cancelled_givesNullImage()
{
    // An empty path stands for cancelling. The returned record is filled while the dialog is open,
    // so it is read only after the loader returns.
    const auto seen = testsupport::answerFileDialog(QString());
    QVERIFY(ReferenceImageLoader::loadWithDialog(nullptr).isNull());
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("Importar imagen de referencia"));
    QCOMPARE(seen->filters, QStringList{QStringLiteral("Imágenes (*.png *.jpg *.jpeg)")});
    // Not wherever the program happened to be started.
    QCOMPARE(seen->folder, QFileInfo(orvane::platform::documentsFolder()).absoluteFilePath());
}

void TestReferenceImage::loadWithDialog_imageChosen_givesImage()
{
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(QColor(20, 40, 60));
    const QString path = m_dir.filePath("fondo.png");
    QVERIFY(image.save(path));
    testsupport::answerFileDialog(path);
    const QImage loaded = ReferenceImageLoader::loadWithDialog(nullptr);
    QCOMPARE(loaded.size(), QSize(12, 8));
    QCOMPARE(loaded.pixelColor(3, 3), QColor(20, 40, 60));
}

void TestReferenceImage::loadWithDialog_unreadableFile_warnsAndGivesNull()
{
    const QString path = m_dir.filePath("roto.png");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name ends in .png and so passes the filter, but the content is text, so the failure
        // comes from decoding.
        file.write("esto no es una imagen");
    }
    QString title;
    QString text;
    // The warning appears only after the file dialog has been answered, so its handler is set up
    // from inside that answer. Without it, the modal box would wait for a click and the test would
    // hang.
    testsupport::answerFileDialog(path, [&] {
        testsupport::whenModalShown([&](QWidget* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            // Inside a lambda, QVERIFY leaves only the lambda. The title and text then stay empty,
            // and the comparisons at the end fail too.
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
    });
    QVERIFY(ReferenceImageLoader::loadWithDialog(nullptr).isNull());
    QCOMPARE(title, QStringLiteral("Fendra"));
    QCOMPARE(text, QStringLiteral("No se pudo abrir la imagen."));
}

int runReferenceImageTests(int argc, char** argv)
{
    TestReferenceImage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_referenceimage.moc"
