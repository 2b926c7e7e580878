/*
 * Hands the parent to QWidget; the scaled preview starts switched off.
 */
#include "fendra/document/shapeviewport.h"

ShapeViewport::ShapeViewport(QWidget* parent) : QWidget(parent)
{
}
