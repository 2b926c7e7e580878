#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace testsupport {

// Builds ZIP archives for tests with libzip, including the entries a safe unpacker must
// refuse (links, FIFOs, hostile names). Unix modes are stored as a Unix zip tool stores them.
class ZipBuilder
{
public:
    // `mode` is the full st_mode (type and permission bits).
    void addFile(const QByteArray& name, const QByteArray& data, quint32 mode = 0100644,
                 bool compress = true);
    void addDirectory(const QByteArray& name, quint32 mode = 040755);
    void addSymlink(const QByteArray& name, const QByteArray& target);
    // Any other entry type, e.g. a FIFO (010644) or a character device (020644).
    void addSpecial(const QByteArray& name, quint32 mode);

    int count() const { return int(m_entries.size()); }

    // The whole archive; empty on failure.
    QByteArray build(QString* error = nullptr) const;
    bool write(const QString& path, QString* error = nullptr) const;

private:
    struct Entry
    {
        QByteArray name;
        QByteArray data;
        quint32 mode = 0;
        bool directory = false;
        bool compress = true;
    };
    QList<Entry> m_entries;
};

// Rewrites one field of entry `index` (in central-directory order) in both its local and
// central header, the way a broken or lying server would send it.
enum class ZipField { Crc, UncompressedSize };
QByteArray patchZipEntry(QByteArray zip, int index, ZipField field, quint32 value);

} // namespace testsupport
