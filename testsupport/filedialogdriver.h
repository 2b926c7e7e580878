#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class QFileDialog;

namespace testsupport {

// What the file dialog showed before the driver answered it.
struct FileDialogSeen
{
    bool shown = false;
    QString title;
    QStringList filters;
    QString proposed; // the whole path the dialog offered, empty when it offered none
    QString folder;   // the folder it showed
};

// Answers the next modal dialog, which must be a file dialog, as a user does: the whole
// path is typed into the name field, the dialog must then name exactly that file, and it
// is accepted, so Qt's own checks still run (an existing file brings its overwrite
// question, answered by the driver `then` sets up). An empty path cancels the dialog. Any other dialog fails the test at once, naming its title, and is
// closed. `then` runs after the answer (to set up the driver of what follows).
std::shared_ptr<FileDialogSeen> answerFileDialog(const QString& path,
                                                 std::function<void()> then = {});

// Waits until a file dialog lists every entry of the folder it shows, which Qt reads on a
// thread of its own once the dialog opens (for a screenshot of it). Any other dialog, or a
// native one, is ready at once. False when the list is not complete within a generous bound.
bool waitUntilFolderListed(QWidget* dialog);
// What the dialog's detail view shows of the entry `name` of the folder it shows, one text
// per column (name, size, type, date), once the folder has loaded; empty when the entry
// never appears. The view's column headers come first in `headers` when given.
QStringList fileDialogRow(QFileDialog* dialog, const QString& name, QStringList* headers = nullptr);

} // namespace testsupport
