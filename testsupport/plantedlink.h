#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace testsupport {

// A link planted in a store by another user of the computer: it leads to a folder of files
// outside the store (the victim), which a save or delete through the link would change.
class PlantedLink
{
public:
    enum class At { File, Folder };

    // The victim folder is made inside `scratch`, a test's temporary folder.
    explicit PlantedLink(const QString& scratch);

    // At::File: a link at `path` to a victim file of the same name. At::Folder: the folder
    // of `path` (which must not exist yet) becomes a link to the victim folder. Without
    // `victimHasFile` the victim has no file of that name (a file link then dangles), so
    // what a write through the link creates shows too. False when it could not be planted.
    bool plant(At at, const QString& path, bool victimHasFile = true);

    // The victim folder holds the same names with the same bytes as when it was planted.
    bool victimUntouched(QString* difference = nullptr) const;
    QString victimFolder() const { return m_victim; }

private:
    QString m_victim;
    QMap<QString, QByteArray> m_planted;
};

} // namespace testsupport
