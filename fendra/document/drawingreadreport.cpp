/*
 * Words the replacements found while reading a drawing as a short Spanish text. summary supplies
 * two callbacks, one for counted records and one for single fields, and jsonread::describe builds
 * the text from them.
 */
#include "fendra/document/drawingreadreport.h"

#include <QHash>

QString DrawingReadReport::summary() const
{
    // QT_TR_NOOP just marks the labels for translation; tr() looks them up at each call, so this
    // static table does not fix the language.
    static const QHash<QString, const char*> kFields = {
        {QStringLiteral("projectName"), QT_TR_NOOP("nombre")},
        {QStringLiteral("artboardWidth"), QT_TR_NOOP("tamaño del artboard")},
        {QStringLiteral("artboardHeight"), QT_TR_NOOP("tamaño del artboard")},
        {QStringLiteral("referenceOpacity"), QT_TR_NOOP("opacidad de la imagen de referencia")},
        {QStringLiteral("referenceVisible"), QT_TR_NOOP("visibilidad de la imagen de referencia")},
        {QStringLiteral("shapes"), QT_TR_NOOP("figuras")},
    };
    jsonread::ReplacementWords words;
    words.records = [](const QString& kind, int count) {
        if (kind != QLatin1String("shapes"))
            return QString();
        return count == 1 ? tr("1 figura") : tr("%1 figuras").arg(count);
    };
    words.field = [](const QString& kind, const QString& key) {
        // An empty kind means a field of the drawing itself. A field inside a record, or a key not
        // in the table, gets an empty text.
        const char* label = kind.isEmpty() ? kFields.value(key) : nullptr;
        return label ? tr(label) : QString();
    };
    return jsonread::describe(replacements, words);
}
