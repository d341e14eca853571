/*
 * Makes, paints and saves a drawing's list of polygons. The constructor draws settings.MinPolygons
 * random polygons from the stream, and Render clears the canvas before painting the list in order.
 * Serialize writes the plain list form when no shape is parametric, and otherwise the marked form
 * with a version and each shape's kind. On loading, it reads the first number and treats it either
 * as the plain form's count or as the mark.
 */
#include "genome/DnaDrawing.h"

#include "genome/Settings.h"
#include "image/Image.h"
#include "serial/Serializer.h"

#include <stdexcept>
#include <string>

DnaDrawing::DnaDrawing(const Settings& settings, DrawStream& draws) {
    for (int i = 0; i < settings.MinPolygons; ++i) polygons.push_back(DnaPolygon(settings, draws));
}

void DnaDrawing::Render(Image& canvas, unsigned background) const {
    canvas.Clear(background);
    for (const DnaPolygon& polygon : polygons) polygon.Render(canvas);
}

bool DnaDrawing::Parametric() const {
    for (const DnaPolygon& polygon : polygons)
        if (polygon.Parametric()) return true;
    return false;
}

void DnaDrawing::serialize(Serializer& serializer) {
    Serialize(serializer, [] { return DnaPolygon(); });
}

void DnaDrawing::Serialize(Serializer& serializer, const std::function<DnaPolygon()>& makeScratch) {
    const bool loading = serializer.getType() == Serializer::LoaderType;
    // A drawing of polygons only keeps the oldest form, byte for byte.
    if (!loading && !Parametric()) return SerializeList(serializer, polygons, makeScratch);
    unsigned first = kKindsMark;
    serializer.IO(first);
    // Any value other than the mark is the plain form's polygon count.
    if (loading && first != kKindsMark) {
        // The polygons' count, read already.
        polygons.clear();
        DnaPolygon scratch = makeScratch();
        // Reading stops at the first stream failure, keeping the polygons read so far.
        for (unsigned i = 0; i < first && serializer.good(); ++i) {
            serializer & scratch;
            polygons.push_back(scratch);
        }
        return;
    }
    unsigned version = kKindsVersion, count = unsigned(polygons.size());
    serializer.IO(version);
    // The version is judged only when it was actually read; any version other than kKindsVersion
    // is refused.
    if (loading && serializer.good() && version != kKindsVersion)
        throw std::runtime_error("it is of a later version (" + std::to_string(version) + ") than this build reads");
    serializer.IO(count);
    DnaPolygon scratch = makeScratch();  // the draws a list takes, as the oldest form's
    if (!loading) {
        for (DnaPolygon& polygon : polygons) polygon.SerializeKind(serializer);
        return;
    }
    polygons.clear();
    // The scratch polygon is overwritten by each SerializeKind before it is copied into the list.
    for (unsigned i = 0; i < count && serializer.good(); ++i) {
        scratch.SerializeKind(serializer);
        polygons.push_back(scratch);
    }
}
