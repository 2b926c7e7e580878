#include "filedialogdriver.h"

#include "keyboardinput.h"
#include "modaldriver.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

namespace testsupport {

namespace {

void fail(const QString& message)
{
    QTest::qFail(message.toUtf8().constData(), __FILE__, __LINE__);
}

} // namespace

std::shared_ptr<FileDialogSeen> answerFileDialog(const QString& path, std::function<void()> then)
{
    auto seen = std::make_shared<FileDialogSeen>();
    whenModalShown([=](QWidget* shown) {
        auto* dialog = qobject_cast<QFileDialog*>(shown);
        if (!dialog) {
            fail(QStringLiteral("expected a file dialog, got ") + describeDialog(shown));
            shown->close();
            return;
        }
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->filters = dialog->nameFilters();
        const QStringList offered = dialog->selectedFiles();
        seen->proposed = offered.isEmpty() ? QString() : offered.first();
        seen->folder = dialog->directory().absolutePath();
        if (path.isEmpty()) {
            dialog->reject();
            if (then)
                then();
            return;
        }
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!name) {
            fail(QStringLiteral("the file dialog «%1» has no name field").arg(seen->title));
            dialog->reject();
            return;
        }
        // The dialog rewrites the name field from its file list whenever that changes (the
        // folder finishing loading, say) unless the field has the keyboard focus, as it has
        // for a user typing into it. While typing, it selects each folder the text names on
        // the way and drops the last one only while the field has the focus: a field that
        // lost it for a moment (a loaded X server) leaves those folders selected, and the
        // dialog would return them instead of the typed name. So the list's selection is
        // cleared once the name is typed (an empty selection leaves the field alone).
        const QString wanted = QFileInfo(path).absoluteFilePath();
        auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
        QStringList chosen;
        for (int attempt = 0; attempt < 5 && chosen != QStringList{wanted}; ++attempt) {
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog, 30000)) {
                fail(QStringLiteral("the file dialog «%1» never became the active window").arg(seen->title));
                dialog->reject();
                return;
            }
            name->setFocus(Qt::OtherFocusReason);
            name->selectAll();
            typeText(name, wanted);
            if (list && list->selectionModel())
                list->selectionModel()->clearSelection();
            chosen = dialog->selectedFiles();
        }
        if (chosen != QStringList{wanted}) {
            fail(QStringLiteral("the file dialog «%1» would return %2, not %3")
                     .arg(seen->title, chosen.join(QLatin1Char(',')), wanted));
            dialog->reject();
            return;
        }
        if (then)
            then();
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own checks run
    });
    return seen;
}

bool waitUntilFolderListed(QWidget* dialog)
{
    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
    auto* model = fileDialog ? fileDialog->findChild<QFileSystemModel*>() : nullptr;
    if (!model)
        return true;
    // What the dialog's own model lets through: folders always, files by name unless
    // non-matching ones are only greyed out.
    const QString folder = fileDialog->directory().absolutePath();
    const QStringList names = model->nameFilterDisables() ? QStringList() : model->nameFilters();
    const qsizetype expected = QDir(folder).entryList(names, model->filter()).size();
    return QTest::qWaitFor(
        [&] { return model->rowCount(model->index(folder)) >= expected; }, 30000);
}

QStringList fileDialogRow(QFileDialog* dialog, const QString& name, QStringList* headers)
{
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return {};
    const QAbstractItemModel* model = view->model();
    const auto find = [&] {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
            if (model->index(row, 0, root).data().toString() == name)
                return model->index(row, 0, root);
        }
        return QModelIndex();
    };
    // The folder and each entry's details are read on a thread of Qt's: the entry counts
    // once its type and date are there.
    QModelIndex entry;
    const bool shown = QTest::qWaitFor([&] {
        entry = find();
        return entry.isValid() && model->columnCount(entry.parent()) >= 4
               && !entry.siblingAtColumn(2).data().toString().isEmpty()
               && !entry.siblingAtColumn(3).data().toString().isEmpty();
    }, 30000);
    if (!shown)
        return {};
    QStringList texts;
    for (int column = 0; column < model->columnCount(entry.parent()); ++column) {
        texts.append(entry.siblingAtColumn(column).data().toString());
        if (headers)
            headers->append(model->headerData(column, Qt::Horizontal).toString());
    }
    return texts;
}

} // namespace testsupport
