#pragma once

#include "genome/DnaPolygon.h"
#include "serial/Serializable.h"

#include <functional>
#include <list>

// A drawing: polygons in painting order, the first painted first.
class DnaDrawing : public Serializable {
public:
    // No polygons.
    DnaDrawing() = default;
    // settings.MinPolygons random polygons.
    DnaDrawing(const Settings& settings, DrawStream& draws);

    // Applies the mutation operators in their fixed order; true if any of them counted.
    bool Mutate(const Settings& settings, DrawStream& draws);
    // Clears the canvas to `background` (a canvas pixel) and paints every polygon in order.
    void Render(Image& canvas, unsigned background = 0) const;
    // Polygons only: a count, then each polygon. With shapes of other kinds: kKindsMark where
    // the count would be (a build that knows no kinds reads it as a count beyond its file and
    // refuses the file), kKindsVersion, the count, then each shape by its kind's number.
    // Every form takes one scratch polygon, made by `scratch` (a run's takes its draws).
    void Serialize(Serializer& serializer, const std::function<DnaPolygon()>& scratch);
    // The same with an empty scratch polygon, which draws nothing.
    void serialize(Serializer& serializer) override;
    static constexpr unsigned kKindsMark = 0xfffffff0u, kKindsVersion = 2;
    // Whether it holds a shape held by parameters.
    bool Parametric() const;

    std::list<DnaPolygon> polygons;
};
