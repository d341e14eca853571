/*
 * Paints one shape into an image's surface. Outlined kinds are handed whole to the image's Polygon
 * call. Every other kind is cut by its kind into horizontal spans, clipped to the canvas rows, and
 * each span is blended into its surface row by the kernel table's span routine.
 */
#include "shapes/ShapePaint.h"

#include "image/Image.h"
#include "kernels/KernelTable.h"

#include <algorithm>

// The vector is cleared first so one buffer can serve many calls, and a step below 1 is raised to
// 1.
void SpansOf(const Shape& shape, int width, int y0, int y1, std::vector<ShapeSpan>& spans, int step) {
    spans.clear();
    KindOf(shape).Spans(shape, width, y0, y1, std::max(step, 1), spans);
}

void PaintShape(Image& canvas, const Shape& shape, unsigned color, int y0, int y1) {
    const ShapeKind& kind = KindOf(shape);
    if (kind.Outlined()) return canvas.Polygon(shape.xs.data(), shape.ys.data(), shape.Count(), color, y0, y1);
    if (!canvas.surface) return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, canvas.Height() - 1);
    if (y0 > y1) return;
    // One span buffer per thread keeps its capacity between calls and is never shared between
    // painting threads.
    thread_local std::vector<ShapeSpan> spans;
    SpansOf(shape, canvas.Width(), y0, y1, spans);
    const Blend blend = BlendOf(color);
    const BlendSpanFn paint = Kernels().blendSpan;
    Uint8* pixels = static_cast<Uint8*>(canvas.surface->pixels);
    for (const ShapeSpan& s : spans)
        paint(reinterpret_cast<Uint32*>(pixels + std::size_t(s.y) * std::size_t(canvas.surface->pitch)), s.left, s.right, blend);
}
