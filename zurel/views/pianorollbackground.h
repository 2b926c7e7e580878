#pragma once

#include <QRectF>

class Project;
class QPainter;

// The piano roll's grid background for the exposed scene rectangle: the rows outside the
// song's key tinted and hatched, the chord tones tinted over each chord's span, the row
// lines and the bar, beat and subdivision lines every `stepBeats`. Without a song only the
// background colour. Reads the song and the theme anew at each call.
void paintPianoRollBackground(QPainter* painter, const QRectF& exposed, const Project* project,
                              double stepBeats);
