#pragma once

#include "zurel/content/instrumentlibrary.h"
#include "zurel/content/loopcontent.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QJsonObject;

// All accompaniment content in memory, read from the loops folder's packages and grooves.
// Lookups return pointers into the lists, valid until the next reload().
class LoopLibrary : public QObject
{
    Q_OBJECT

public:
    // `instruments` may be null; package instruments are then registered nowhere.
    LoopLibrary(const QString& rootDir, InstrumentLibrary* instruments, QObject* parent = nullptr);

    // Starts with aboutToReload(), empties everything, reads the folder again and ends with
    // libraryChanged().
    void reload();

    QString rootDir() const { return m_rootDir; }
    QString installedDir() const;
    QString groovesDir() const;

    const Rhythm* findRhythm(const QString& id) const;
    const LoopLayer* findLayer(const QString& id) const;
    const LoopVariant* findVariant(const QString& layerId, LoopSection section,
                                   int variantIndex) const;
    const GrooveTemplate* grooveForRhythm(const QString& rhythmId) const;

    QList<LoopLayer> layersForRhythm(const QString& rhythmId) const;
    // Sorted by ascending variantIndex.
    QList<LoopVariant> variantsFor(const QString& layerId, LoopSection section) const;
    QList<Rhythm> rhythmsForStyle(const QString& styleId) const;

    const QList<MusicalStyle>& styles() const { return m_styles; }
    const QList<Rhythm>& rhythms() const { return m_rhythms; }

    // Reads a parsed package; a null output is not read. Fails for a missing or empty rhythm
    // id ("falta rhythm.id") and for a rhythm whose bar is shorter than kShortestPatternBeats,
    // touching no output then. List outputs are appended to.
    static bool parseContentPackage(const QJsonObject& root, MusicalStyle* style, Rhythm* rhythm,
                                    QList<Instrument>* instruments, QList<LoopLayer>* layers,
                                    QList<LoopVariant>* variants, QString* error = nullptr);

signals:
    // Whoever reads the content on another thread stops before it goes.
    void aboutToReload();
    void libraryChanged();

private:
    void loadContentFile(const QString& path);
    void loadGrooveFile(const QString& path);
    void writeManifest() const;

    QString m_rootDir;
    InstrumentLibrary* m_instruments = nullptr;
    QList<MusicalStyle> m_styles;
    QList<Rhythm> m_rhythms;
    QList<LoopLayer> m_layers;
    QList<LoopVariant> m_variants;
    QMap<QString, GrooveTemplate> m_grooves; // keyed by the groove's own rhythmId
};
