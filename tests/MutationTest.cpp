/*
 * Checks the genome's mutation operators and the DrawStream that feeds them by predicting every
 * result from the exact sequence of draws. A fixture test raises chosen rates from 1 to 2 and uses
 * FindSeed to pick a seed whose rand() sequence fires the wanted tests. It replays that sequence
 * with Draws and compares the mutated drawing, and the count DrawsUsed reports, with values
 * computed from it. The counts rest on a fixed draw order: the drawing's add, delete and move
 * polygon tests; then, for each polygon, add vertex, delete vertex, alpha and three colour
 * channels; then jump, medium and small tests for each vertex. The DrawStream tests check seeking,
 * far jumps and skipping against plain walks. The last test requires skipping and walking
 * mutations to agree draw for draw.
 */
#include "TestSupport.h"

#include "genome/DnaDrawing.h"
#include "genome/DrawStream.h"
#include "genome/MutationSteps.h"
#include "genome/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace {

// Used as the screen size in SetUp, so jumps are checked as r % 200 for x and r % 150 for y.
constexpr int W = 200, H = 150;

// The first n values rand() gives after srand(seed).
std::vector<int> Draws(unsigned seed, int n = 120) {
    // Draws reseeds the global generator, so each test calls it before its own srand(seed), never
    // between srand and the call under test.
    std::srand(seed);
    std::vector<int> r;
    for (int i = 0; i < n; ++i) r.push_back(std::rand());
    return r;
}

// The first seed whose draws satisfy the predicate; rate-2 tests fire on odd draws.
unsigned FindSeed(const std::function<bool(const std::vector<int>&)>& wanted) {
    // Seeds are tried in order, so a test gets the same seed on every run; a predicate may index
    // draws 0 to 119 only, the length Draws gives by default. With no match the test fails and
    // gets seed 0.
    for (unsigned seed = 1; seed < 100000; ++seed)
        if (wanted(Draws(seed))) return seed;
    ADD_FAILURE() << "no seed found";
    return 0;
}

// A test at rate N fires when its draw % N == 1, as the SkipQuiet check below spells out; at rate
// 2 that is an odd draw, and rand() gives no negatives.
bool Odd(int v) { return v % 2 == 1; }

// How many draws a call consumed, given the seed it started from.
int DrawsUsed(unsigned seed) {
    // The value rand() gives next marks where the call under test stopped, and its index in a
    // fresh replay of the seed is the number of draws that call consumed. It must be read right
    // after that call, and it reseeds the generator itself; it gives -1 past 2000 draws.
    const int next = std::rand();
    const std::vector<int> r = Draws(seed, 2000);
    for (int i = 0; i < 2000; ++i)
        if (r[i] == next) return i;
    return -1;
}

class Mutation : public ::testing::Test {
protected:
    void SetUp() override {
        s.ScreenWidth = W;
        s.ScreenHeight = H;
        // Rate 1 never fires: each test switches on only the operators it is about.
        for (int* rate : {&s.PointMaxMutation, &s.PointMidMutation, &s.PointMinMutation, &s.AlphaMutation,
                          &s.DelPointMutation, &s.AddPointMutation, &s.DelPolyMutation, &s.MovePolyMutation,
                          &s.AddPolyMutation, &s.ComponentMutation})
            *rate = 1;
    }

    // Polygons named by their colour word 1, 2, 3, ... so their order is easy to read.
    DnaDrawing Named(int count) {
        DnaDrawing d;
        // Cleared first, so the drawing holds exactly count triangles with the same three
        // vertices, differing only in colour.
        d.polygons.clear();
        for (int i = 1; i <= count; ++i)
            d.polygons.push_back(MakePolygon({{10, 10}, {50, 20}, {30, 60}}, unsigned(i)));
        return d;
    }
    static std::vector<unsigned> Order(const DnaDrawing& d) {
        std::vector<unsigned> order;
        for (const DnaPolygon& p : d.polygons) order.push_back(p.color);
        return order;
    }

    Settings s;
    DrawStream rand_;  // rand() as each test seeds it
};

TEST_F(Mutation, RateOneNeverFiresRateTwoFiresOnOddDraws) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        DnaPoint p(100, 70);
        std::srand(seed);
        // No seed fires at rate 1, because a draw % 1 is always 0, never the 1 a firing test
        // needs.
        EXPECT_FALSE(p.Mutate(s, rand_));
    }
    s.PointMaxMutation = 2;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        // Taken before srand, because Draws reseeds.
        const std::vector<int> r = Draws(seed, 1);
        DnaPoint p(100, 70);
        std::srand(seed);
        EXPECT_EQ(p.Mutate(s, rand_), Odd(r[0])) << seed;
    }
}

TEST_F(Mutation, NoFireCallOnThreeTrianglesDrawsFortyEight) {
    std::srand(99);
    DnaDrawing drawing(s, rand_);
    const DnaDrawing before = drawing;
    std::srand(5);
    // The 48 draws are the three drawing tests plus 15 for each triangle: six polygon tests and
    // three tests for each of the three vertices. Every test draws even at rate 1, so 3 + 3 × 15 =
    // 48.
    EXPECT_FALSE(drawing.Mutate(s, rand_));
    EXPECT_EQ(DrawsUsed(5), 48);
    EXPECT_TRUE(SameDrawing(before, drawing));
}

TEST_F(Mutation, PointJumpDrawsXThenY) {
    s.PointMaxMutation = 2;
    const unsigned seed = FindSeed([](const std::vector<int>& r) { return Odd(r[0]); });
    const std::vector<int> r = Draws(seed);
    DnaPoint p(1, 1);
    std::srand(seed);
    // The jump test is r0 and is followed by x from r1 and y from r2; the medium and small tests
    // then draw r3 and r4 without firing, 5 draws in all.
    EXPECT_TRUE(p.Mutate(s, rand_));
    EXPECT_EQ(p.x, r[1] % W);
    EXPECT_EQ(p.y, r[2] % H);
    EXPECT_EQ(DrawsUsed(seed), 5);
}

TEST_F(Mutation, MediumAndSmallMovesDrawYThenX) {
    s.PointMidMutation = 2;
    s.PointMinMutation = 2;
    const unsigned seed =
        FindSeed([](const std::vector<int>& r) { return Odd(r[1]) && Odd(r[4]); });
    const std::vector<int> r = Draws(seed);
    DnaPoint p(100, 70);
    std::srand(seed);
    EXPECT_TRUE(p.Mutate(s, rand_));
    // Medium: ry = r[2], rx = r[3]; small: ry = r[5], rx = r[6].
    EXPECT_EQ(p.x, 100 + (2 * (r[3] % 20) - 20) + (2 * (r[6] % 3) - 3));
    EXPECT_EQ(p.y, 70 + (2 * (r[2] % 20) - 20) + (2 * (r[5] % 3) - 3));
    // Three tests and two coordinate pairs make 7. For example, r3 % 20 = 13 gives a medium x
    // offset of 2·13 − 20 = 6.
    EXPECT_EQ(DrawsUsed(seed), 7);
}

TEST_F(Mutation, SmallAndMediumOffsetsAreEvenStepsWithinTheirRange) {
    std::set<int> small, medium;
    for (int* rate : {&s.PointMinMutation, &s.PointMidMutation}) {
        *rate = 2;
        for (unsigned seed = 1; seed <= 3000; ++seed) {
            DnaPoint p(100, 70);
            std::srand(seed);
            // Only calls that fired are collected, and the offset is read from x alone.
            if (!p.Mutate(s, rand_)) continue;
            (rate == &s.PointMinMutation ? small : medium).insert(p.x - 100);
        }
        *rate = 1;
    }
    // Small offsets are 2·(r % 3) − 3, giving −3, −1 and 1. Medium offsets are 2·(r % 20) − 20,
    // giving the even numbers from −20 to 18, which 3000 seeds cover completely.
    EXPECT_EQ(small, (std::set<int>{-3, -1, 1}));
    std::set<int> even;
    for (int v = -20; v <= 18; v += 2) even.insert(v);
    EXPECT_EQ(medium, even);
}

TEST_F(Mutation, ClampAlwaysRunsAndAloneDoesNotCount) {
    DnaPoint low(-5, short(H + 10)), high(short(W + 3), 0), negY(7, -1);
    // Nothing fires, yet the points are pulled into 0..W−1 and 0..H−1; the call still returns
    // false, so clamping alone is no counted change.
    EXPECT_FALSE(low.Mutate(s, rand_));
    EXPECT_FALSE(high.Mutate(s, rand_));
    EXPECT_FALSE(negY.Mutate(s, rand_));
    EXPECT_TRUE(low.x == 0 && low.y == H - 1);
    EXPECT_TRUE(high.x == W - 1 && high.y == 0);
    EXPECT_TRUE(negY.x == 7 && negY.y == 0);
}

TEST_F(Mutation, MovesAtTheBordersStayInside) {
    s.PointMinMutation = 2;
    for (unsigned seed = 1; seed <= 500; ++seed) {
        const std::vector<int> r = Draws(seed);
        // The small test is r2, after the jump (r0) and medium (r1) tests; r3 and r4 are its y and
        // x.
        if (!Odd(r[2])) continue;
        const int dx = 2 * (r[4] % 3) - 3;
        DnaPoint left(0, 5), right(short(W - 1), 5);
        std::srand(seed);
        left.Mutate(s, rand_);
        std::srand(seed);
        right.Mutate(s, rand_);
        // For example, dx = −3 at x = 0 clamps to 0, and dx = 1 at 199 gives 200, which is clamped
        // back to 199.
        EXPECT_EQ(left.x, dx < 0 ? 0 : dx);
        EXPECT_EQ(right.x, dx > 0 ? W - 1 : W - 1 + dx);
    }
}

TEST_F(Mutation, OffsetsWrapAtSixteenBitsBeforeTheClamp) {
    s.ScreenWidth = 32767;
    s.PointMinMutation = 2;
    // The condition r4 % 3 == 2 makes dx = 2·2 − 3 = +1.
    const unsigned seed = FindSeed([](const std::vector<int>& r) { return Odd(r[2]) && r[4] % 3 == 2; });
    DnaPoint p(32767, 5);  // +1 wraps to -32768, which the clamp takes to 0
    std::srand(seed);
    EXPECT_TRUE(p.Mutate(s, rand_));
    EXPECT_EQ(p.x, 0);
}

TEST_F(Mutation, AddPolygonPicksThenBuildsAndInsertsBefore) {
    s.AddPolyMutation = 2;
    const unsigned seed = FindSeed([](const std::vector<int>& r) { return Odd(r[0]); });
    const std::vector<int> r = Draws(seed);
    DnaDrawing drawing = Named(3);
    std::srand(seed);
    EXPECT_TRUE(drawing.Mutate(s, rand_));
    // 12 draws for the addition, 2 more polygon tests, 15 per polygon for the new four.
    EXPECT_EQ(DrawsUsed(seed), 12 + 2 + 4 * 15);
    ASSERT_EQ(drawing.polygons.size(), 4u);
    // The pick r1 is drawn before the polygon is built and taken over the old count 3, and the new
    // polygon goes in before that index.
    const int at = r[1] % 3;
    // The colour takes blue from r8, green from r9, red from r10 and alpha from 20 + r11 % 101,
    // which lies between 20 and 120.
    const unsigned color = (unsigned(r[10] % 256) << 24) | (unsigned(r[9] % 256) << 16) |
                           (unsigned(r[8] % 256) << 8) | unsigned(20 + r[11] % 101);
    // Each vertex draws y before x: r2 then r3, r4 then r5, r6 then r7.
    const DnaPolygon expected = MakePolygon(
        {{short(r[3] % W), short(r[2] % H)}, {short(r[5] % W), short(r[4] % H)},
         {short(r[7] % W), short(r[6] % H)}},
        color);
    std::vector<unsigned> order = {1, 2, 3};
    order.insert(order.begin() + at, color);
    EXPECT_EQ(Order(drawing), order);
    EXPECT_TRUE(SamePolygon(*std::next(drawing.polygons.begin(), at), expected));
}

TEST_F(Mutation, AddedPolygonIsNeverLast) {
    s.AddPolyMutation = 2;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        DnaDrawing drawing = Named(1);
        std::srand(seed);
        if (!drawing.Mutate(s, rand_)) continue;
        // With one polygon the pick is r % 1 = 0, so the new polygon goes in front and colour 1
        // stays last.
        EXPECT_EQ(drawing.polygons.back().color, 1u);
    }
}

TEST_F(Mutation, LimitsAreEqualityTestsWithoutPicks) {
    s.AddPolyMutation = 2;
    s.DelPolyMutation = 2;
    s.MaxPolygons = 3;
    s.MinPolygons = 3;
    const unsigned seed =
        FindSeed([](const std::vector<int>& r) { return Odd(r[0]) && Odd(r[1]); });
    DnaDrawing drawing = Named(3);
    std::srand(seed);
    // The add (r0) and delete (r1) tests fire, but 3 equals both limits, so neither acts or draws
    // a pick; the draws stay at 48 and the call is not counted.
    EXPECT_FALSE(drawing.Mutate(s, rand_));
    EXPECT_EQ(Order(drawing), (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(DrawsUsed(seed), 48);

    // Above the maximum additions still happen; below the minimum deletions do.
    s.DelPolyMutation = 1;
    DnaDrawing over = Named(4);
    std::srand(seed);
    // Four polygons, above MaxPolygons 3, still take an addition, because the limit is only tested
    // for equality.
    EXPECT_TRUE(over.Mutate(s, rand_));
    EXPECT_EQ(over.polygons.size(), 5u);
    s.AddPolyMutation = 1;
    s.DelPolyMutation = 2;
    const unsigned delSeed = FindSeed([](const std::vector<int>& r) { return Odd(r[1]); });
    const std::vector<int> r = Draws(delSeed);
    DnaDrawing under = Named(2);
    std::srand(delSeed);
    EXPECT_TRUE(under.Mutate(s, rand_));
    // Add (r0) is drawn at rate 1 and delete (r1) fires; r2 % 2 is the index removed, so 0 removes
    // colour 1 and leaves {2}.
    EXPECT_EQ(Order(under), (std::vector<unsigned>{r[2] % 2 == 0 ? 2u : 1u}));
}

TEST_F(Mutation, MovePolygonLandsAtTheSecondPick) {
    s.MovePolyMutation = 2;
    auto moveWith = [&](int from, int to) {
        const unsigned seed = FindSeed([&](const std::vector<int>& r) {
            // The move test is r2, after add (r0) and delete (r1); r3 and r4 are the from and to
            // picks over five polygons.
            return Odd(r[2]) && r[3] % 5 == from && r[4] % 5 == to;
        });
        DnaDrawing d = Named(5);
        std::srand(seed);
        EXPECT_TRUE(d.Mutate(s, rand_));
        return Order(d);
    };
    EXPECT_EQ(moveWith(0, 4), (std::vector<unsigned>{2, 3, 4, 5, 1}));
    EXPECT_EQ(moveWith(4, 0), (std::vector<unsigned>{5, 1, 2, 3, 4}));
    // The polygon is taken out at from and put back at index to of the shortened list: moving 1 to
    // 3 leaves {1,3,4,5}, and 2 goes in at index 3.
    EXPECT_EQ(moveWith(1, 3), (std::vector<unsigned>{1, 3, 4, 2, 5}));
    EXPECT_EQ(moveWith(3, 1), (std::vector<unsigned>{1, 4, 2, 3, 5}));

    // One polygon: two picks, both 0, no change and nothing counted.
    const unsigned seed = FindSeed([](const std::vector<int>& r) { return Odd(r[2]); });
    DnaDrawing one = Named(1);
    std::srand(seed);
    EXPECT_FALSE(one.Mutate(s, rand_));
    // Three tests, two picks and 15 draws for the triangle make 20.
    EXPECT_EQ(DrawsUsed(seed), 3 + 2 + 15);
}

TEST_F(Mutation, AddVertexIsInsideInsertedBeforeAndItselfMutated) {
    s.AddPointMutation = 2;
    const unsigned seed = FindSeed([](const std::vector<int>& r) { return Odd(r[3]); });
    const std::vector<int> r = Draws(seed);
    DnaDrawing d = Named(1);
    std::srand(seed);
    EXPECT_TRUE(d.Mutate(s, rand_));
    const auto& points = d.polygons.front().points;
    ASSERT_EQ(points.size(), 4u);
    // The pick r4 % 3 runs over the old three vertices and the new one goes in before it, so (30,
    // 60) stays last.
    const int at = r[4] % 3;
    const DnaPoint& added = *std::next(points.begin(), at);
    // The new vertex draws y (r5) before x (r6), unlike the jump.
    EXPECT_EQ(added.x, r[6] % W);
    EXPECT_EQ(added.y, r[5] % H);
    EXPECT_TRUE(points.back().x == 30 && points.back().y == 60);  // never placed last
    // 3 polygon tests, 4 for the addition, 5 more polygon tests, 3 for each of four vertices.
    EXPECT_EQ(DrawsUsed(seed), 3 + 4 + 5 + 12);
}

TEST_F(Mutation, DeleteVertexSeesTheVertexJustAdded) {
    s.AddPointMutation = 2;
    s.DelPointMutation = 2;
    s.MinPoints = 4;
    const unsigned seed =
        FindSeed([](const std::vector<int>& r) { return Odd(r[3]) && Odd(r[7]); });
    DnaDrawing d = Named(1);
    std::srand(seed);
    EXPECT_TRUE(d.Mutate(s, rand_));
    EXPECT_EQ(d.polygons.front().points.size(), 4u);  // the count is 4 = MinPoints: no delete
    EXPECT_EQ(DrawsUsed(seed), 3 + 4 + 1 + 4 + 12);  // and no pick drawn for it
}

TEST_F(Mutation, DeleteVertexRemovesThePickedVertex) {
    s.DelPointMutation = 2;
    const unsigned seed = FindSeed([](const std::vector<int>& r) { return Odd(r[4]); });
    const std::vector<int> r = Draws(seed);
    DnaDrawing d = Named(1);
    d.polygons.front().points.emplace_back(70, 80);
    std::vector<std::pair<short, short>> expected = {{10, 10}, {50, 20}, {30, 60}, {70, 80}};
    // The delete test is r4, after the add test r3 that does not fire; r5 % 4 picks one of four
    // vertices.
    expected.erase(expected.begin() + r[5] % 4);
    std::srand(seed);
    EXPECT_TRUE(d.Mutate(s, rand_));
    EXPECT_TRUE(SamePolygon(d.polygons.front(), MakePolygon(expected, 1)));
}

TEST_F(Mutation, AlphaAndChannelsReplaceOnlyTheirByte) {
    s.AlphaMutation = 2;
    s.ComponentMutation = 2;
    const unsigned seed = FindSeed([](const std::vector<int>& r) {
        return Odd(r[5]) && Odd(r[7]) && !Odd(r[9]) && Odd(r[10]);
    });
    const std::vector<int> r = Draws(seed);
    DnaDrawing d = Named(1);
    d.polygons.front().color = 0x11223344u;
    std::srand(seed);
    EXPECT_TRUE(d.Mutate(s, rand_));
    // The colour bytes are red, green, blue and alpha from high to low. Green's test r9 does not
    // fire, so 0x22 stays; r6 = 205, for example, gives alpha 20 + 3 = 23.
    const unsigned expected = (unsigned(r[8] % 256) << 24) | (0x22u << 16) |
                              (unsigned(r[11] % 256) << 8) | unsigned(20 + r[6] % 101);
    EXPECT_EQ(d.polygons.front().color, expected);
}

TEST_F(Mutation, EmptyListsNeverPickAndEmptyDrawingsGrow) {
    s.AddPolyMutation = 2;
    s.DelPolyMutation = 2;
    s.MovePolyMutation = 2;
    // Add (r0) fires on the empty drawing without a pick: the polygon takes r1..r10. Delete
    // (r11) then removes it with pick r12; move (r13) finds the list empty and draws nothing.
    const unsigned seed = FindSeed(
        [](const std::vector<int>& r) { return Odd(r[0]) && Odd(r[11]) && Odd(r[13]); });
    DnaDrawing empty = Named(0);
    std::srand(seed);
    // The call counts although the drawing ends as empty as it began.
    EXPECT_TRUE(empty.Mutate(s, rand_));
    EXPECT_TRUE(empty.polygons.empty());
    // The draws are r0 to r13; no polygon draws follow, because none remain.
    EXPECT_EQ(DrawsUsed(seed), 14);

    // With the default rates an empty drawing regains a polygon through the loop's repetition.
    s.AddPolyMutation = 700;
    s.DelPolyMutation = 1500;
    s.MovePolyMutation = 700;
    DnaDrawing none = Named(0);
    std::srand(1);
    int calls = 0;
    while (!none.Mutate(s, rand_) && calls < 100000) ++calls;
    EXPECT_LT(calls, 100000);
    // The first counted call on an empty drawing is the one that added a polygon.
    EXPECT_EQ(none.polygons.size(), 1u);
}

TEST_F(Mutation, PolygonWithoutVerticesTakesAVertexWithoutAPick) {
    s.AddPointMutation = 2;
    s.DelPointMutation = 2;
    const unsigned seed =
        FindSeed([](const std::vector<int>& r) { return Odd(r[3]) && !Odd(r[6]); });
    const std::vector<int> r = Draws(seed);
    DnaDrawing d = Named(1);
    d.polygons.front().points.clear();
    std::srand(seed);
    // The add test r3 fires without a pick, drawing y from r4 and x from r5; the delete test r6
    // does not fire.
    EXPECT_TRUE(d.Mutate(s, rand_));
    ASSERT_EQ(d.polygons.front().points.size(), 1u);
    EXPECT_EQ(d.polygons.front().points.front().x, r[5] % W);  // ry = r[4], rx = r[5]
    EXPECT_EQ(d.polygons.front().points.front().y, r[4] % H);
    // The count is 3 drawing tests, then the add test and its two coordinates, then 5 more polygon
    // tests, then 3 for the new vertex.
    EXPECT_EQ(DrawsUsed(seed), 3 + 3 + 5 + 3);

    // Deleting from a polygon without vertices does nothing, draws no pick, does not count.
    const unsigned delSeed =
        FindSeed([](const std::vector<int>& r) { return !Odd(r[3]) && Odd(r[4]); });
    DnaDrawing bare = Named(1);
    bare.polygons.front().points.clear();
    std::srand(delSeed);
    EXPECT_FALSE(bare.Mutate(s, rand_));
    // The count is 3 drawing tests and 6 polygon tests; with no vertices, no vertex tests are
    // drawn.
    EXPECT_EQ(DrawsUsed(delSeed), 3 + 6);
}

}  // namespace

namespace {

// The run's stream is the C library's sequence: for any seed, and again after going back.
TEST(DrawStream, IsTheCLibrarySequenceAndRepeatsItselfAfterASeek) {
    // The seeds include 0 and the largest unsigned value, so both ends of the seed range are
    // checked.
    for (unsigned seed : {0u, 1u, 5u, 12345u, 1767225600u, 2147483648u, 4294967295u}) {
        DrawStream stream(seed);
        EXPECT_EQ(stream.Using(), DrawStream::Source::Generator) << seed;
        std::srand(seed);
        std::vector<int> values;
        for (int i = 0; i < 5000; ++i) {
            values.push_back(stream.Next());
            ASSERT_EQ(values.back(), std::rand()) << "seed " << seed << ", value " << i;
        }
        // Going back to a position the stream still keeps replays the values it gave there.
        ASSERT_TRUE(stream.Seek(1234));
        for (int i = 1234; i < 5000; ++i) ASSERT_EQ(stream.Next(), values[std::size_t(i)]) << seed;
        // Beyond what is made, or further back than it keeps: refused, nothing moves.
        EXPECT_FALSE(stream.Seek(6000));
        for (int i = 0; i < 100000; ++i) stream.Next();
        EXPECT_FALSE(stream.Seek(0));
        // Refused seeks move nothing, so the position is 5000 + 100000.
        EXPECT_EQ(stream.Position(), 105000u);
    }
}

// A far GoTo jumps the generator instead of making every value: the same values as walking
// there, back and forth, and a position as far as a record could claim in an instant.
TEST(DrawStream, GoingFarAheadGivesTheValuesAWalkMakes) {
    for (unsigned seed : {1u, 77u, 4294967295u}) {
        DrawStream walked(seed);
        std::vector<int> values;
        for (int i = 0; i < 3000000; ++i) values.push_back(walked.Next());
        DrawStream jumped(seed);
        // The targets alternate forward and back, some before an earlier jump's target.
        for (std::uint64_t at : {2999990ull, 200000ull, 70001ull, 2500000ull, 131072ull}) {
            ASSERT_TRUE(jumped.GoTo(at)) << seed;
            // The min keeps the check inside the 3,000,000 walked values; at 2999990 that is
            // exactly ten.
            for (std::uint64_t i = at; i < std::min<std::uint64_t>(at + 10, values.size()); ++i)
                ASSERT_EQ(jumped.Next(), values[i]) << "seed " << seed << ", value " << i;
        }
        // What the jump passed over was never made: a seek there is refused, a GoTo makes it.
        EXPECT_FALSE(jumped.Seek(131072 - 600));
        // 130472 lies before the jump to 131072 and was never made, so only GoTo reaches it.
        ASSERT_TRUE(jumped.GoTo(131072 - 600));
        EXPECT_EQ(jumped.Next(), values[131072 - 600]);
    }
    DrawStream far(3);
    ASSERT_TRUE(far.GoTo(kMostDraws));
    EXPECT_EQ(far.Position(), kMostDraws);
    DrawStream near(3);
    ASSERT_TRUE(near.GoTo(kMostDraws - 1));
    near.Next();
    // After one Next, near is also at kMostDraws, so the two next values must agree.
    EXPECT_EQ(far.Next(), near.Next());
}

TEST(DrawStream, SkippingFindsTheNextFiringDrawForEveryRate) {
    std::mt19937 rng(3);
    for (int rate : {2, 3, 4, 7, 12, 700, 1500, 4096, 1000003}) {
        // Both streams are seeded with the rate and start equal.
        DrawStream stream(rate), check(rate);
        const ChanceRate chance(rate);
        for (int round = 0; round < 300; ++round) {
            const std::size_t count = rng() % 5000;
            const std::size_t passed = stream.SkipQuiet(count, chance);
            std::size_t expected = 0;
            while (expected < count && check.Next() % rate != 1) ++expected;
            ASSERT_EQ(passed, expected) << "rate " << rate;
            // The check consumed the firing draw, so it steps back one to match stream, which
            // leaves that draw next.
            if (expected < count) check.Seek(check.Position() - 1);  // the firing one is next
            ASSERT_EQ(stream.Position(), check.Position());
        }
    }
}

// The skip makes the walk's very changes from the very draws, call after call, on drawings
// of every shape: damaged ones (no vertices, vertices off the target, counts past the limits)
// go through the chooser, which must fall back to the walk where the skip would differ.
TEST_F(Mutation, SkipAndWalkMakeTheSameChangesFromTheSameDraws) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 120; ++trial) {
        const int rate = std::vector<int>{2, 3, 5, 9, 40, 300, 1500}[trial % 7];
        // These share one rate because the skipping call takes a single ChanceRate(rate); the
        // polygon rates are drawn separately, from 2 to 901.
        for (int* shared : {&s.PointMaxMutation, &s.PointMidMutation,
                            &s.PointMinMutation, &s.AlphaMutation,
                            &s.DelPointMutation, &s.AddPointMutation,
                            &s.ComponentMutation})
            *shared = rate;
        s.AddPolyMutation = 2 + int(rng() % 900);
        s.DelPolyMutation = 2 + int(rng() % 900);
        s.MovePolyMutation = 2 + int(rng() % 900);
        s.MinPoints = int(rng() % 4);
        s.MaxPoints = s.MinPoints + int(rng() % 12);
        s.MinPolygons = int(rng() % 3);
        s.MaxPolygons = s.MinPolygons + int(rng() % 40);
        // In every third trial vertex counts reach 24 and x runs from −20 to W + 19.
        const bool damaged = trial % 3 == 0;
        DnaDrawing drawing;
        drawing.polygons.clear();
        const int polygons = int(rng() % 30);
        for (int p = 0; p < polygons; ++p) {
            std::vector<std::pair<short, short>> points(rng() % (damaged ? 25 : 11));
            for (auto& point : points)
                point = {short(int(rng() % (damaged ? W + 40 : W)) - (damaged ? 20 : 0)), short(rng() % H)};
            drawing.polygons.push_back(MakePolygon(points, unsigned(rng())));
        }
        DrawStream walkDraws{unsigned(trial)}, skipDraws{unsigned(trial)};
        DnaDrawing walked = drawing, skipped = drawing;
        for (int call = 0; call < 60; ++call) {
            mutation::Unrecorded recorder;
            bool walkCounted, skipCounted;
            walkCounted = mutation::MutateDrawing(walked, recorder, s, walkDraws);
            // Trials with damaged drawings go through mutation::Mutate; the others call the
            // skipping mutation directly.
            skipCounted = damaged ? mutation::Mutate(skipped, recorder, s, skipDraws)
                                  : mutation::MutateDrawingSkipping(skipped, recorder, s, skipDraws, ChanceRate(rate));
            ASSERT_EQ(walkCounted, skipCounted) << "trial " << trial << ", call " << call;
            // After every call the counted flag, the stream position and the drawing must all
            // agree.
            ASSERT_EQ(walkDraws.Position(), skipDraws.Position()) << "trial " << trial << ", call " << call;
            ASSERT_TRUE(SameDrawing(walked, skipped)) << "trial " << trial << ", call " << call;
        }
    }
}

}  // namespace
