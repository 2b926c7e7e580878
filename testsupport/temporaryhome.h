#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// Points HOME, the XDG folders and ProgramData at a fresh temporary folder for the
// lifetime of the object, so no test reads or writes the real home. The previous
// values come back on destruction.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString homePath() const;
    QString programDataPath() const;

private:
    void set(const char* name, const QString& value);

    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
    QList<QByteArray> m_unset;
};

} // namespace testsupport
