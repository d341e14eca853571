#pragma once

// A polygon of the fast evaluator as a layer for the row painter (kernels/RowPaint.h).

#include "evolve/FlatPolygon.h"
#include "kernels/RowPaint.h"

PaintLayer PaintLayerOf(const FlatPolygon& polygon);  // a polygon whose spans are known
