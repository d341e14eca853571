#include "api/polyevolve.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

polyevolve::Picture Stripes(int w, int h) {
    polyevolve::Picture picture{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) picture.pixels.push_back(std::uint32_t((x * 7 % 256) << 16 | (y * 5 % 256) << 8 | 90));
    return picture;
}

// Each run owns its limits and draws: two runs of other limits and kinds side by side on
// threads find the very drawings each finds alone.
TEST(Library, RunsSideBySideFindWhatEachFindsAlone) {
    const polyevolve::Picture picture = Stripes(48, 36);
    polyevolve::Options small, large;
    small.shapes = "ellipse";
    small.maxShapes = 4;
    small.alphaMax = 120;
    small.iterations = 60;
    large.shapes = "triangle";
    large.maxShapes = 30;
    large.seed = 9;
    large.iterations = 80;
    const std::string smallAlone = polyevolve::Evolve(picture, small).Json();
    const std::string largeAlone = polyevolve::Evolve(picture, large).Json();
    ASSERT_NE(smallAlone, largeAlone);
    std::string smallBeside, largeBeside;
    std::thread other([&] { largeBeside = polyevolve::Evolve(picture, large).Json(); });
    smallBeside = polyevolve::Evolve(picture, small).Json();
    other.join();
    EXPECT_EQ(smallBeside, smallAlone);
    EXPECT_EQ(largeBeside, largeAlone);
}

}  // namespace
