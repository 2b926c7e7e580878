/*
 * Runs ReferenceImageLoader::loadWithDialog through its three outcomes: the dialog is cancelled,
 * an image is chosen, or the chosen file holds no image. The loader call blocks while its dialog
 * is open, so each test first sets up a ModalDriver, whose timer keeps firing inside the dialog's
 * own event loop and hands the dialog to a callback. The callbacks answer the dialog and copy out
 * its texts, and the test checks those copies once the call has returned. Image files are written
 * to one temporary folder shared by the tests.
 */
#include "fendra/document/referenceimageloader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

// Answers the modal dialogs that come up while it lives. A dialog still open after 5 s
// is closed, so a wrong answer fails the test instead of hanging it.
// Types the path into the file name field, as a user would: selectFile leaves the field
// alone while it has the focus.
void chooseFile(QFileDialog* dialog, const QString& path)
{
    // The lookup goes by the object name inside Qt's own widget dialog. A platform's native dialog
    // has no such child, and QVERIFY then fails the test but returns from this helper only.
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(path);
    // QFileDialog narrows accept to protected, while QDialog has it public. The call is virtual,
    // so the file dialog's own version still runs and checks the typed path.
    static_cast<QDialog*>(dialog)->accept();
}

// The callbacks must be set before the blocking loader call. A dialog without a matching callback
// stays open until the time limit rejects it.
class ModalDriver
{
public:
    std::function<void(QFileDialog*)> onFileDialog;
    std::function<void(QMessageBox*)> onMessageBox;

    ModalDriver()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(20);
    }

private:
    void poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            m_current = nullptr;
            return;
        }
        // A dialog is handed to its callback once, when it is first seen; later ticks only measure
        // its age. When the message box follows the file dialog, the pointer differs, so it is
        // answered in turn and the clock starts again.
        if (modal != m_current) {
            m_current = modal;
            m_since.start();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && onFileDialog)
                onFileDialog(dialog);
            else if (auto* box = qobject_cast<QMessageBox*>(modal); box && onMessageBox)
                onMessageBox(box);
        } else if (m_since.elapsed() > 5000) {
            qWarning("closing a dialog nobody answered: %s", modal->metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
    }

    QTimer m_timer;
    // QPointer goes null when the dialog is destroyed, so a later dialog at the same address still
    // counts as a new one.
    QPointer<QWidget> m_current;
    QElapsedTimer m_since;
};

} // namespace

class TestReferenceImage : public QObject
{
    Q_OBJECT

private slots:
    void loadWithDialog_cancelled_givesNullImage();
    void loadWithDialog_imageChosen_givesImage();
    void loadWithDialog_unreadableFile_warnsAndGivesNull();

private:
    QTemporaryDir m_dir;
};

void TestReferenceImage::loadWithDialog_cancelled_givesNullImage()
{
    QString caption;
    QStringList filters;
    ModalDriver driver;
    driver.onFileDialog = [&](QFileDialog* dialog) {
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->reject();
    };
    QVERIFY(ReferenceImageLoader::loadWithDialog(nullptr).isNull());
    // Both values start empty, so these comparisons also prove that the dialog came up and the
    // callback ran.
    QCOMPARE(caption, QStringLiteral("Importar imagen de referencia"));
    QCOMPARE(filters, QStringList{QStringLiteral("Imágenes (*.png *.jpg *.jpeg)")});
}

void TestReferenceImage::loadWithDialog_imageChosen_givesImage()
{
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(QColor(20, 40, 60));
    const QString path = m_dir.filePath("fondo.png");
    QVERIFY(image.save(path));
    ModalDriver driver;
    driver.onFileDialog = [&](QFileDialog* dialog) {
        chooseFile(dialog, path);
    };
    const QImage loaded = ReferenceImageLoader::loadWithDialog(nullptr);
    QCOMPARE(loaded.size(), QSize(12, 8));
    // PNG keeps colours without loss, so the pixel can be compared exactly.
    QCOMPARE(loaded.pixelColor(3, 3), QColor(20, 40, 60));
}

void TestReferenceImage::loadWithDialog_unreadableFile_warnsAndGivesNull()
{
    const QString path = m_dir.filePath("roto.png");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name ends in .png, so the file passes the dialog's filter and it is the content that
        // fails. The inner scope closes the file, which flushes the text before the loader reads
        // it.
        file.write("esto no es una imagen");
    }
    QString title;
    QString text;
    ModalDriver driver;
    driver.onFileDialog = [&](QFileDialog* dialog) {
        chooseFile(dialog, path);
    };
    driver.onMessageBox = [&](QMessageBox* box) {
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    };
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
