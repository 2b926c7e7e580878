/*
 * Holds the current light or dark choice in one process-wide object. Each change goes through
 * setDark, which stores the flag, restyles the running application, saves the choice and then
 * notifies listeners. applySavedTheme sends the stored value down the same path.
 */
#include "zurel/theme/thememanager.h"

#include "zurel/theme/themestylesheets.h"

#include <QApplication>
#include <QSettings>

namespace {

const QString kDarkKey = QStringLiteral("modoOscuro");
// The user's native settings store, whatever names the application object carries.
const QString kOrganization = QStringLiteral("Orvane");
const QString kApplication = QStringLiteral("Zurel");

} // namespace

const QColor ThemeManager::kAccent = QColor(0x7c, 0xb3, 0x42);
const QColor ThemeManager::kAccentDeep = QColor(0x4a, 0x73, 0x25);

ThemeManager* ThemeManager::instance()
{
    static ThemeManager manager;
    return &manager;
}

void ThemeManager::setDark(bool isDark)
{
    // Must come first: styleSheet() picks the sheet from this field.
    dark = isDark;
    // Without a QApplication the cast gives null; the choice is still saved and announced.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(styleSheet());
    QSettings(kOrganization, kApplication).setValue(kDarkKey, dark);
    emit themeChanged(dark);
}

void ThemeManager::applySavedTheme()
{
    setDark(QSettings(kOrganization, kApplication).value(kDarkKey, false).toBool());
}

QString ThemeManager::styleSheet() const
{
    return dark ? themestylesheets::dark() : themestylesheets::light();
}
