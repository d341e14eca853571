/*
 * Turns a flat polygon with kept spans into a layer for the row painter. The polygon's blend is
 * repeated across 16 lanes, and its span arrays are pointed to in place rather than copied.
 */
#include "evolve/RegionPaint.h"


PaintLayer PaintLayerOf(const FlatPolygon& polygon) {
    PaintLayer layer{};
    layer.blend = BlendOf(polygon.color);
    const Blend& b = layer.blend;
    // In each group of four lanes, the first gets a zero term and the others get blue, green and
    // red.
    for (int lane = 0; lane < 16; ++lane) {
        layer.keeps[lane] = std::uint16_t(b.keep);
        const unsigned channel[4] = {0, b.blue, b.green, b.red};
        layer.terms[lane] = std::uint16_t(channel[lane % 4]);
    }
    layer.rowStart = polygon.rowStart.data();
    layer.spans = polygon.spans.data();
    layer.firstRow = polygon.firstSpanRow;
    // The last row is inclusive, so a polygon with no span rows gives lastRow = firstRow - 1.
    layer.lastRow = polygon.firstSpanRow + polygon.SpanRows() - 1;
    return layer;
}
