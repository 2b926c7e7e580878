/*
 * Divides by the view's scale: at scale 2, 4 pixels are 2 units.
 */
#include "fendra/editor/toolcontext.h"

#include "fendra/editor/toolview.h"

double ToolContext::sceneUnits(double screenPixels) const
{
    return screenPixels / view->viewScale();
}
