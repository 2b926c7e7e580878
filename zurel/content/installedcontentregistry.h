#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

struct InstalledInstrumentRecord
{
    QString instrumentId;
    QString localFilePath; // relative to the soundfonts folder
    int referenceCount = 0;
};

// Which rhythms were installed from the content server and which downloaded banks they
// use, so a shared bank goes only with the last rhythm that needs it.
class InstalledContentRegistry : public QObject
{
    Q_OBJECT

public:
    InstalledContentRegistry(const QString& registryPath, const QString& soundfontsDir,
                             QObject* parent = nullptr);

    void load();
    bool save(QString* error = nullptr) const;

    bool isRhythmInstalled(const QString& rhythmId) const;
    bool isInstrumentInstalled(const QString& instrumentId) const;
    QStringList installedRhythms() const { return m_installedRhythms; }
    QList<InstalledInstrumentRecord> instrumentRecords() const { return m_instruments; }

    // Each instrument id counts once per call, however often it is listed.
    void registerRhythm(const QString& rhythmId,
                        const QList<InstalledInstrumentRecord>& instruments);
    // Returns the full paths of the bank files it deleted.
    QList<QString> unregisterRhythm(const QString& rhythmId, const QList<QString>& instrumentIds);

signals:
    void registryChanged();

private:
    QString m_registryPath;
    QString m_soundfontsDir;
    QStringList m_installedRhythms;
    QList<InstalledInstrumentRecord> m_instruments;
};
