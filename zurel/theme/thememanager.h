#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// The light or dark look of the music editor: the application-wide style sheet and the
// saved choice ("modoOscuro"). Light until a choice is applied.
class ThemeManager : public QObject
{
    Q_OBJECT

public:
    static const QColor kAccent;     // #7cb342
    static const QColor kAccentDeep; // #4a7325

    // Created on the first call; lives until the process ends.
    static ThemeManager* instance();

    // Applies the sheet, saves the choice and emits themeChanged, also when nothing changes.
    void setDark(bool dark);
    void applySavedTheme();
    QString styleSheet() const;

    bool dark = false; // read directly by the views when they paint

signals:
    void themeChanged(bool dark);

private:
    ThemeManager() = default;
};
