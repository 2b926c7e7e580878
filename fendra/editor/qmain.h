#pragma once

#include <QString>
#include <QStringList>

class QApplication;

// Everything before the window: Qt's Spanish strings, the glyph sizing of every window
// shown, and the names the settings are kept under.
void prepareApplication(QApplication& app);

// The program's entry: the application, the glyph sizing, the window, the project named
// on the command line, the event loop.
int qMain(int argc, char** argv);

// The id after the first exact "--proyecto"; empty when there is none or nothing follows.
QString projectIdFromArguments(const QStringList& arguments);
