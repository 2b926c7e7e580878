/*
 * Paints from the bottom layer up: background, rows outside the key with their hatching, chord
 * tints, row lines, then vertical lines, so translucent colours blend over what lies beneath. Rows
 * and tints are filled in scene units under the painter's transform. Hatching and lines are mapped
 * through that transform and drawn with it reset, which keeps their thickness and spacing in
 * device pixels at any zoom. The painter's state is saved before each reset and must be restored
 * on each way out.
 */
#include "zurel/views/pianorollbackground.h"

#include "zurel/views/degreecolors.h"
#include "zurel/views/pianorollgeometry.h"

#include "zurel/theme/canvascolors.h"
#include "zurel/theme/thememanager.h"
#include "zurel/model/chordvoicer.h"
#include "zurel/model/project.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using namespace pianoroll;

namespace {

constexpr double kHatchSpacing = 10.0;
constexpr int kLinePieceHeight = 90; // device pixels

// Edges count as a meeting, so a row that merely touches the exposed border is painted too.
bool rowMeets(int pitch, const QRectF& exposed)
{
    const double y = pitchToSceneY(pitch);
    return y <= exposed.bottom() && y + kRowHeight >= exposed.top();
}

// Rising diagonals 10 device pixels apart, anchored to the device x of scene x 0 so the
// hatching moves with the content.
void hatchRow(QPainter* painter, const QRectF& sceneRow, const QColor& colour)
{
    // The row and the origin have to be mapped before the transform is reset below.
    const QTransform toDevice = painter->transform();
    const QRectF device = toDevice.mapRect(sceneRow);
    const double origin = toDevice.map(QPointF(0, 0)).x();
    painter->save();
    painter->resetTransform();
    painter->setClipRect(device, Qt::IntersectClip);
    painter->setPen(QPen(colour, 1));
    const double h = device.height();
    // Each line leans right by h, so the first must start at least h left of the row. With left
    // 100, h 20 and origin 7, floor(73 / 10) * 10 + 7 gives 77; that line ends at 97, and the
    // next, from 87, reaches into the row.
    double x = std::floor((device.left() - h - origin) / kHatchSpacing) * kHatchSpacing + origin;
    for (; x < device.right(); x += kHatchSpacing)
        painter->drawLine(QPointF(x, device.bottom()), QPointF(x + h, device.top()));
    painter->restore();
}


} // namespace

void paintPianoRollBackground(QPainter* painter, const QRectF& exposed, const Project* project,
                              double stepBeats)
{
    const CanvasColors& colours = canvasColors();
    painter->fillRect(exposed, colours[CanvasColor::PianoRollBackground]);
    if (!project)
        return;

    const QList<int> scale = project->keySignature.scalePitchClasses();
    QColor hatch = colours[CanvasColor::RowLine];
    hatch.setAlpha(std::min(255, hatch.alpha() + 60));
    for (int pitch = kBottomPitch; pitch <= kTopPitch; ++pitch) {
        if (scale.contains(pitch % 12) || !rowMeets(pitch, exposed))
            continue;
        const QRectF row(exposed.left(), pitchToSceneY(pitch), exposed.width(), kRowHeight);
        painter->fillRect(row, colours[CanvasColor::OutOfKeyRow]);
        hatchRow(painter, row, hatch);
    }

    const double beatsPerBar = project->timeSignature.barLength();
    const int chordAlpha = ThemeManager::instance()->dark ? 70 : 38;
    for (const HarmonyBlock& block : project->harmonyTrack.blocks) {
        for (const HarmonyDegreeEvent& chord : block.events) {
            // A chord's startBeat counts from its block's bar: barIndex 2 with bars of 4 beats and
            // startBeat 2 gives beat 10 of the song.
            const double start = block.barIndex * beatsPerBar + chord.startBeat;
            const double left = start * kBeatWidth;
            const double right = (start + chord.durationBeats) * kBeatWidth;
            // Chords out of view are dropped before their tones are worked out.
            if (right < exposed.left() || left > exposed.right())
                continue;
            QColor tint = degreeColor(chord.degree);
            tint.setAlpha(chordAlpha);
            const QList<int> tones =
                ChordVoicer::chordPitchClasses(project->keySignature, chord.degree,
                                               chord.extension);
            for (int pitch = kBottomPitch; pitch <= kTopPitch; ++pitch) {
                if (!tones.contains(pitch % 12) || !rowMeets(pitch, exposed))
                    continue;
                painter->fillRect(QRectF(left, pitchToSceneY(pitch), right - left, kRowHeight),
                                  tint);
            }
        }
    }

    // Lines are filled in device pixels: a translucent cosmetic line is drawn pixel by
    // pixel and, the width or height of the view long, split over the raster engine's
    // thread pool, which costs more than the line; a one-pixel rectangle, in pieces of
    // fewer than 96 rows, is blended at once on this thread.
    const QTransform toDevice = painter->transform();
    const QRect device = toDevice.mapRect(exposed).toAlignedRect();
    painter->save();
    painter->resetTransform();
    // There is one line more than there are rows, since both outer edges get one.
    for (int row = kRowCount; row >= 0; --row) {
        const double y = row * kRowHeight;
        if (y >= exposed.top() && y <= exposed.bottom()) {
            const int deviceY = int(std::floor(toDevice.map(QPointF(0, y)).y()));
            painter->fillRect(QRect(device.left(), deviceY, device.width(), 1),
                              colours[CanvasColor::RowLine]);
        }
    }

    // Beat lines of a compound meter lie 1.5 apart: a bar from 0 to 3 has one inside it, at 1.5.
    const double base = project->timeSignature.isCompound ? 1.5 : 1.0;
    // A step of zero or less would keep the loop below from ending; written this way, the test
    // catches NaN as well.
    if (!(stepBeats > 0)) {
        painter->restore();
        return;
    }
    const double lastBeat = exposed.right() / kBeatWidth + base;
    // Starts up to one beat early, not before 0, on a multiple of the step. A left edge at beat
    // 10.3 with base 1 and step 0.5 gives floor(18.6) * 0.5 = 9.
    double t = std::floor(std::max(0.0, exposed.left() / kBeatWidth - base) / stepBeats) * stepBeats;
    for (; t <= lastBeat; t += stepBeats) {
        QColor colour = colours[CanvasColor::SubdivisionLine];
        int width = 1;
        // Repeated adding can leave t just under a bar line: 4 - 1e-10 alone would have a
        // remainder near 4, but with 1e-9 added it is about 9e-10 and passes. The bar is tested
        // first because its start is a beat too.
        if (std::fmod(t + 1e-9, beatsPerBar) < 1e-6) {
            colour = colours[CanvasColor::BarLine];
            width = 2;
        } else if (std::fmod(t + 1e-9, base) < 1e-6) {
            colour = colours[CanvasColor::BeatLine];
        }
        const int x = int(std::lround(toDevice.map(QPointF(t * kBeatWidth, 0)).x()));
        // A two-pixel line covers x - 1 and x.
        const int left = width == 2 ? x - 1 : x;
        for (int y = device.top(); y <= device.bottom(); y += kLinePieceHeight) {
            // The last piece is cut to fit: 200 rows are filled as 90, 90 and 20.
            painter->fillRect(QRect(left, y, width, std::min(kLinePieceHeight, device.bottom() + 1 - y)),
                              colour);
        }
    }
    painter->restore();
}
