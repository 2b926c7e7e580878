/*
 * Builds a throw-away home tree and points the environment at it, then puts the old environment
 * back. The constructor makes the folders before it sets the variables, and set() records for the
 * destructor whether a variable had a value or was absent.
 */
#include "temporaryhome.h"

#include <QDir>
#include <QFile>

namespace testsupport {

TemporaryHome::TemporaryHome()
{
    // Without a temporary folder the environment stays untouched; callers learn of it through
    // isValid().
    if (!m_dir.isValid())
        return;
    const QString root = m_dir.path();
    const QString home = root + QStringLiteral("/home");
    const QStringList folders = {
        home, home + QStringLiteral("/.config"), home + QStringLiteral("/.local/share"),
        home + QStringLiteral("/.cache"), home + QStringLiteral("/.local/state"),
        home + QStringLiteral("/Documents"), root + QStringLiteral("/runtime"),
        root + QStringLiteral("/ProgramData"),
    };
    for (const QString& folder : folders)
        QDir().mkpath(folder);
    // The XDG rules want the runtime folder open to its owner only, mode 0700.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    set("HOME", home);
    set("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    set("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    set("XDG_CACHE_HOME", home + QStringLiteral("/.cache"));
    set("XDG_STATE_HOME", home + QStringLiteral("/.local/state"));
    set("XDG_DOCUMENTS_DIR", home + QStringLiteral("/Documents"));
    set("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    set("ProgramData", root + QStringLiteral("/ProgramData"));
}

TemporaryHome::~TemporaryHome()
{
    // This runs before m_dir is destroyed, so the variables stop pointing at the folder before it
    // is removed.
    for (const auto& saved : m_saved)
        qputenv(saved.first.constData(), saved.second);
    for (const QByteArray& name : m_unset)
        qunsetenv(name.constData());
}

QString TemporaryHome::homePath() const
{
    return m_dir.path() + QStringLiteral("/home");
}

QString TemporaryHome::programDataPath() const
{
    return m_dir.path() + QStringLiteral("/ProgramData");
}

void TemporaryHome::set(const char* name, const QString& value)
{
    // Call this once per name: a second call would save the temporary value, and the destructor,
    // restoring in order, would end on that one.
    if (qEnvironmentVariableIsSet(name))
        m_saved.append({QByteArray(name), qgetenv(name)});
    else
        m_unset.append(QByteArray(name));
    qputenv(name, value.toLocal8Bit());
}

} // namespace testsupport
