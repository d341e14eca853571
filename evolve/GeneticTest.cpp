/*
 * Sets up one run's state from a target (settings sized to it, the draws, a random first drawing)
 * and saves, loads, renders and restarts it.
 */
#include "evolve/GeneticTest.h"

#include "serial/Serializer.h"

namespace {
Settings SizedTo(Settings settings, const Image& target) {
    settings.ScreenWidth = target.Width();
    settings.ScreenHeight = target.Height();
    return settings;
}
}  // namespace

// Members start in declaration order, so the draws are seeded before the first drawing takes from
// them.
GeneticTest::GeneticTest(Image* target_, const Settings& settings_, unsigned seed)
    : target(target_), canvas(target_->Width(), target_->Height()), settings(SizedTo(settings_, *target_)),
      draws(seed), best(settings, draws) {}

GeneticTest::GeneticTest(Image* target_, const Settings& settings_)
    : target(target_), canvas(target_->Width(), target_->Height()), settings(SizedTo(settings_, *target_)),
      best(settings, draws) {}

void GeneticTest::serialize(Serializer& serializer) {
    // Loading and saving alike make a random scratch polygon.
    best.Serialize(serializer, [this] { return DnaPolygon(settings, draws); });
    // The fields pass through fixed-width locals so loading and saving use one type each.
    unsigned long long error = bestError;
    serializer.IO(error);
    bestError = error;
    unsigned int gen = generation;
    serializer.IO(gen);
    generation = gen;
}

std::uint64_t GeneticTest::ErrorInTail(const unsigned char* tail) {
    std::uint64_t error = 0;
    // Little-endian: bytes are folded in from the last, so bytes 01 02 then zeros give 0x0201.
    for (int i = kErrorBytes - 1; i >= 0; --i) error = (error << 8) | tail[i];
    return error;
}

const Image& GeneticTest::RenderBest() {
    best.Render(canvas, settings.BackgroundPixel());
    return canvas;
}

void GeneticTest::Restart() {
    best = DnaDrawing(settings, draws);
    bestError = InitialError;
    generation = 1;
}
