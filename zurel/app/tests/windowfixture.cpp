#include "windowfixture.h"

#include "zurel/app/mainwindow.h"
#include "zurel/model/project.h"

#include "testsupport/copyfolder.h"
#include "testsupport/modaldriver.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace windowfixture {

StagedResources::StagedResources() : m_previous(QDir::currentPath())
{
    const QString staged = QStringLiteral(ZUREL_STAGED_RESOURCES_DIR);
    const QString resources = resourcesPath();
    m_valid = m_dir.isValid()
              && testsupport::copyFolder(staged + QStringLiteral("/loops"), resources + QStringLiteral("/loops"))
              && QDir().mkpath(resources + QStringLiteral("/soundfonts"))
              && QFile::link(QFileInfo(staged + QStringLiteral("/soundfonts/zurel_bank_gm.sf2")).canonicalFilePath(),
                             resources + QStringLiteral("/soundfonts/zurel_bank_gm.sf2"))
              && QDir::setCurrent(m_dir.path());
}

StagedResources::~StagedResources()
{
    QDir::setCurrent(m_previous);
}

std::unique_ptr<MainWindow> makeWindow()
{
    return std::make_unique<MainWindow>(nullptr);
}

char* toString(const BoxLog& log)
{
    return QTest::toString(log.entries().join(QStringLiteral(" / ")));
}

int noteCount(const Project& song)
{
    int count = 0;
    for (const Track& track : song.tracks)
        for (const MelodyBlock& block : track.melodyBlocks)
            count += int(block.notes.size());
    return count;
}

void answerBox(QMessageBox::StandardButton button, BoxLog* boxLog, std::function<void()> then)
{
    const std::weak_ptr<QStringList> sink = boxLog->sink();
    testsupport::whenModalShown([=](QWidget* dialog) {
        const std::shared_ptr<QStringList> log = sink.lock();
        if (!log)
            return;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box) {
            log->append(QStringLiteral("not a message box: ") + dialog->windowTitle());
            dialog->close();
            return;
        }
        log->append(box->windowTitle() + QLatin1Char('|') + box->text());
        if (then)
            then();
        QAbstractButton* answer = box->button(button);
        if (answer)
            answer->click();
        else
            box->close();
    });
}

void answerPrompt(const QString& text, bool cancel, BoxLog* boxLog, std::function<void()> then)
{
    const std::weak_ptr<QStringList> sink = boxLog->sink();
    testsupport::whenModalShown([=](QWidget* dialog) {
        const std::shared_ptr<QStringList> log = sink.lock();
        if (!log)
            return;
        auto* prompt = qobject_cast<QInputDialog*>(dialog);
        if (!prompt) {
            log->append(QStringLiteral("not a prompt: ") + dialog->windowTitle());
            dialog->close();
            return;
        }
        log->append(prompt->windowTitle() + QLatin1Char('|') + prompt->labelText());
        if (then)
            then();
        prompt->setTextValue(text);
        auto* buttons = prompt->findChild<QDialogButtonBox*>();
        buttons->button(cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok)->click();
    });
}

void typeFileName(QFileDialog* dialog, const QString& path)
{
    dialog->setDirectory(QFileInfo(path).absolutePath());
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QFileInfo(path).fileName());
}

void answerFileDialog(const QString& path, FileDialogSeen* seen, std::function<void()> then)
{
    testsupport::whenModalShown([=](QWidget* shown) {
        auto* dialog = qobject_cast<QFileDialog*>(shown);
        if (!dialog) {
            shown->close();
            return;
        }
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        const QStringList offered = dialog->selectedFiles();
        seen->suggested = offered.isEmpty() ? QString() : QFileInfo(offered.first()).fileName();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        typeFileName(dialog, path);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own accept() checks the name
        if (then)
            then();
    }, kFileDialogMsecs);
}

void cancelAnyDialog(BoxLog* boxLog, int timeoutMs)
{
    const std::weak_ptr<QStringList> sink = boxLog->sink();
    testsupport::whenModalShown(
        [=](QWidget* dialog) {
            const std::shared_ptr<QStringList> log = sink.lock();
            if (!log)
                return;
            log->append(dialog->windowTitle());
            if (auto* plain = qobject_cast<QDialog*>(dialog))
                plain->reject();
            else
                dialog->close();
        },
        timeoutMs);
}

} // namespace windowfixture
