#pragma once

#include "zurel/model/track.h"

#include <QString>

// A note track as the editor makes one (the first melody, "Agregar", a new accompaniment
// layer): volume 0.8, the humanizer on at 0.4 with seed 1, not muted, not solo.
Track newNoteTrack(const QString& name, const QString& instrumentId);
