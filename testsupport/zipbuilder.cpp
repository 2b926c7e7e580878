/*
 * Queues archive entries, turns them into ZIP bytes with libzip, and can alter header fields in
 * finished bytes. The add methods only append to m_entries; build() does the libzip work in a
 * memory buffer and reads the result back, and write() stores those bytes in a file.
 * patchZipEntry() works without libzip, on the raw headers, through the little-endian helpers.
 */
#include "zipbuilder.h"

#include <QFile>

#include <zip.h>

namespace testsupport {

namespace {

// Goes from the highest byte down, so 50 4B 01 02 reads as 0x02014b50. The quint8 cast stops bytes
// above 0x7f from being sign-extended.
quint32 readLe32(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

quint16 readLe16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8));
}

void writeLe32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// Returns false so that a caller can report and return in one statement; `error` may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

void ZipBuilder::addFile(const QByteArray& name, const QByteArray& data, quint32 mode, bool compress)
{
    m_entries.append(Entry{name, data, mode, false, compress});
}

void ZipBuilder::addDirectory(const QByteArray& name, quint32 mode)
{
    // A trailing slash is what marks a directory in a ZIP, so "docs" becomes "docs/".
    m_entries.append(Entry{name.endsWith('/') ? name : name + '/', QByteArray(), mode, true, false});
}

void ZipBuilder::addSymlink(const QByteArray& name, const QByteArray& target)
{
    // The link's target is stored as the entry's data; the type bits 0120000 in the mode make it a
    // link.
    m_entries.append(Entry{name, target, 0120777, false, false});
}

void ZipBuilder::addSpecial(const QByteArray& name, quint32 mode)
{
    m_entries.append(Entry{name, QByteArray(), mode, false, false});
}

QByteArray ZipBuilder::build(QString* error) const
{
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* memory = zip_source_buffer_create(nullptr, 0, 0, &zipError);
    if (!memory) {
        fail(error, QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return QByteArray();
    }
    // The archive gives up its own reference in zip_close() or zip_discard(). This extra one keeps
    // the buffer alive for reading it back, and has to be released at the end.
    zip_source_keep(memory);
    zip_t* archive = zip_open_from_source(memory, ZIP_TRUNCATE, &zipError);
    if (!archive) {
        fail(error, QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        zip_source_free(memory);
        return QByteArray();
    }
    zip_error_fini(&zipError);

    for (const Entry& entry : m_entries) {
        zip_int64_t index = -1;
        if (entry.directory) {
            index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // With the last argument 0 libzip does not take ownership of the bytes. It reads them
            // as late as zip_close(), so they must stay alive until then, which m_entries ensures.
            zip_source_t* data = zip_source_buffer(archive, entry.data.constData(),
                                                   zip_uint64_t(entry.data.size()), 0);
            index = data ? zip_file_add(archive, entry.name.constData(), data, ZIP_FL_ENC_UTF_8) : -1;
            // zip_file_add() takes over the source only when it succeeds.
            if (index < 0 && data)
                zip_source_free(data);
        }
        // The Unix mode sits in the upper 16 bits of the external attributes: 0100644 becomes
        // 0x81A40000.
        if (index < 0
            || zip_set_file_compression(archive, zip_uint64_t(index),
                                        entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0
            || zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                                entry.mode << 16) != 0) {
            fail(error, QString::fromUtf8(zip_strerror(archive)));
            zip_discard(archive);
            zip_source_free(memory);
            return QByteArray();
        }
    }
    // Compression and writing happen here. On failure the archive stays open, so its error text is
    // read before it is discarded.
    if (zip_close(archive) != 0) {
        fail(error, QString::fromUtf8(zip_strerror(archive)));
        zip_discard(archive);
        zip_source_free(memory);
        return QByteArray();
    }

    QByteArray bytes;
    zip_stat_t stat;
    if (zip_source_stat(memory, &stat) == 0 && zip_source_open(memory) == 0) {
        bytes.resize(qsizetype(stat.size));
        const zip_int64_t read = zip_source_read(memory, bytes.data(), stat.size);
        zip_source_close(memory);
        if (read != zip_int64_t(stat.size)) {
            fail(error, QStringLiteral("could not read the built archive"));
            bytes.clear();
        }
    } else {
        fail(error, QStringLiteral("could not read the built archive"));
    }
    zip_source_free(memory);
    return bytes;
}

bool ZipBuilder::write(const QString& path, QString* error) const
{
    const QByteArray bytes = build(error);
    // Empty bytes mean that build() failed and has already filled in `error`.
    if (bytes.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return fail(error, file.errorString());
    return true;
}

QByteArray patchZipEntry(QByteArray zip, int index, ZipField field, quint32 value)
{
    // The end-of-central-directory record gives where the central directory starts.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    // The end record takes at least 22 bytes; without a complete one the bytes come back
    // unchanged.
    if (end < 0 || end + 22 > zip.size())
        return zip;
    qsizetype central = qsizetype(readLe32(zip, end + 16));
    // Steps through the central headers, 46 fixed bytes each, until the signature no longer
    // matches. An index that is not found leaves the archive unchanged.
    for (int i = 0; central + 46 <= zip.size() && readLe32(zip, central) == 0x02014b50; ++i) {
        const qsizetype local = qsizetype(readLe32(zip, central + 42));
        if (i == index) {
            // The same field lies at different offsets in the two headers: the CRC at 16 in the
            // central and 14 in the local one, the uncompressed size at 24 and 22.
            const int centralOffset = field == ZipField::Crc ? 16 : 24;
            const int localOffset = field == ZipField::Crc ? 14 : 22;
            writeLe32(zip, central + centralOffset, value);
            if (local + 30 <= zip.size())
                writeLe32(zip, local + localOffset, value);
            return zip;
        }
        // Name, extra field and comment follow the fixed part; a 5-byte name with neither of the
        // others moves on by 51.
        central += 46 + readLe16(zip, central + 28) + readLe16(zip, central + 30)
                   + readLe16(zip, central + 32);
    }
    return zip;
}

} // namespace testsupport
