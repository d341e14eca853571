/*
 * Runs one plain generation: mutate a copy of the best drawing, render, compare, and keep it if
 * better.
 */
#include "evolve/Evolution.h"

#include "evolve/GeneticTest.h"

bool Evolve(GeneticTest& test) {
    DnaDrawing candidate(test.best);
    while (!candidate.Mutate(test.settings, test.draws)) {
    }
    candidate.Render(test.canvas, test.settings.BackgroundPixel());
    ++test.generation;
    const std::uint64_t error = test.canvas.Compare(*test.target);
    // Ties lose: an equal error keeps the old drawing.
    if (error >= test.bestError) return false;
    test.bestError = error;
    test.best.polygons = candidate.polygons;
    return true;
}
