#pragma once

// The mutation operators as a template over a recorder of the structural changes, so the plain
// copy-and-mutate and an in-place mutation with an undo log draw the very same values.

#include "genome/DnaDrawing.h"
#include "genome/Random.h"
#include "genome/Settings.h"

#include <cstddef>
#include <iterator>
#include <list>

// Picks from an empty list have no position to draw. Our rule: an operator that would pick
// from an empty list draws no pick. Adding a polygon or a vertex then puts the new element in
// as the only one and counts (so an empty drawing can always grow again); deleting or moving
// does nothing and does not count.

namespace mutation {

template <typename List>
typename List::iterator At(List& list, int position) {
    return std::next(list.begin(), position);
}

inline void SetByte(unsigned& color, int shift, unsigned value) {
    color = (color & ~(0xffu << shift)) | ((value & 0xffu) << shift);
}

// Offset of the medium and small vertex moves: 2 * (r % m) - m, one of -m, -m + 2, ..., m - 2.
inline short Offset(int draw, int m) { return static_cast<short>(2 * (draw % m) - m); }

// DnaPoint::Mutate from its test `first` on (0 jump, 1 medium, 2 small): the tests before it
// were made elsewhere and did not fire. The clamp is always made.
inline bool MutateVertex(DnaPoint& point, int first, const Settings& s, DrawStream& d) {
    bool fired = false;
    if (first <= 0 && Chance(d, s.PointMaxMutation)) {
        point.x = static_cast<short>(Draw(d, s.ScreenWidth));
        point.y = static_cast<short>(Draw(d, s.ScreenHeight));
        fired = true;
    }
    const int moves[2] = {s.PointMidMovement, s.PointSmallMovement};
    const int rates[2] = {s.PointMidMutation, s.PointMinMutation};
    for (int step = first <= 1 ? 0 : 1; step < 2; ++step) {
        if (!Chance(d, rates[step])) continue;
        const int ry = d.Next();
        const int rx = d.Next();
        // Added at the coordinates' own 16-bit width, before the clamp.
        point.x = static_cast<short>(point.x + Offset(rx, moves[step]));
        point.y = static_cast<short>(point.y + Offset(ry, moves[step]));
        fired = true;
    }
    if (point.x < 0) point.x = 0;
    if (point.y < 0) point.y = 0;
    if (point.x >= s.ScreenWidth) point.x = static_cast<short>(s.ScreenWidth - 1);
    if (point.y >= s.ScreenHeight) point.y = static_cast<short>(s.ScreenHeight - 1);
    return fired;
}

// A polygon's tests, each one draw when it does not fire: six of its own (add vertex, delete
// vertex, alpha, red, green, blue), then three for each vertex (jump, medium, small).
constexpr int kPolygonTests = 6;
constexpr int kVertexTests = 3;
inline std::size_t QuietDraws(const DnaPolygon& polygon) {
    return kPolygonTests + kVertexTests * polygon.points.size();
}

// The polygon's operators from test `first` on (numbered as above); the tests before it were
// made elsewhere and did not fire, and the vertices before the one it names need no clamp.
template <class Recorder>
bool MutatePolygon(DnaPolygon& polygon, Recorder& recorder, const Settings& s, DrawStream& d,
                   std::size_t first = 0) {
    bool counted = false;
    auto& points = polygon.points;
    if (first <= 0 && Chance(d, s.AddPointMutation) && int(points.size()) != s.MaxPoints) {
        auto where = points.end();
        if (!points.empty()) where = At(points, Draw(d, int(points.size())));
        const int ry = d.Next();
        const int rx = d.Next();
        points.insert(where, DnaPoint(static_cast<short>(rx % s.ScreenWidth),
                                      static_cast<short>(ry % s.ScreenHeight)));
        counted = true;
    }
    // Counted afresh: a vertex just added is seen by the delete test.
    if (first <= 1 && Chance(d, s.DelPointMutation) && int(points.size()) != s.MinPoints &&
        !points.empty()) {
        recorder.ErasePoint(points, At(points, Draw(d, int(points.size()))));
        counted = true;
    }
    if (first <= 2 && Chance(d, s.AlphaMutation)) {
        SetByte(polygon.color, 0,
                unsigned(s.AlphaMin +
                         Draw(d, s.AlphaMax - s.AlphaMin + 1)));
        counted = true;
    }
    int test = 3;
    for (int shift : {24, 16, 8}) {  // red, green, blue
        if (first <= std::size_t(test++) && Chance(d, s.ComponentMutation)) {
            SetByte(polygon.color, shift, unsigned(Draw(d, 256)));
            counted = true;
        }
    }
    const std::size_t vertexTest = first > kPolygonTests ? first - kPolygonTests : 0;
    auto point = points.begin();
    std::advance(point, vertexTest / kVertexTests);
    for (int from = int(vertexTest % kVertexTests); point != points.end(); ++point, from = 0) {
        if (MutateVertex(*point, from, s, d)) counted = true;
    }
    return counted;
}

// The operators in their fixed order, with every change to the lists' structure made through
// the recorder, which may log it to undo it later.
// The three drawing-wide operators, in their order.
template <class Recorder>
bool MutatePolygonList(DnaDrawing& drawing, Recorder& recorder, const Settings& s, DrawStream& d) {
    auto& polygons = drawing.polygons;
    bool counted = false;
    if (Chance(d, s.AddPolyMutation) && int(polygons.size()) != s.MaxPolygons) {
        auto where = polygons.end();
        if (!polygons.empty()) where = At(polygons, Draw(d, int(polygons.size())));
        recorder.InsertedPolygon(polygons, polygons.insert(where, DnaPolygon(s, d)));
        counted = true;
    }
    if (Chance(d, s.DelPolyMutation) && int(polygons.size()) != s.MinPolygons &&
        !polygons.empty()) {
        recorder.ErasePolygon(polygons, At(polygons, Draw(d, int(polygons.size()))));
        counted = true;
    }
    if (Chance(d, s.MovePolyMutation) && !polygons.empty()) {
        const int n = int(polygons.size());
        const int from = Draw(d, n);
        const int to = Draw(d, n);
        if (from != to) {
            // The moved polygon ends at position `to` of the list it leaves behind.
            auto moved = At(polygons, from);
            auto before = At(polygons, to < from ? to : to + 1);
            recorder.MovePolygon(polygons, moved, before);
            counted = true;
        }
    }
    return counted;
}

// The operators in their fixed order, every test drawn one after another (the walk), with
// every change to the lists' structure made through the recorder, which may log it to undo
// it later.
template <class Recorder>
bool MutateDrawing(DnaDrawing& drawing, Recorder& recorder, const Settings& s, DrawStream& d) {
    bool counted = MutatePolygonList(drawing, recorder, s, d);
    for (DnaPolygon& polygon : drawing.polygons) {
        if (MutatePolygon(polygon, recorder, s, d)) counted = true;
    }
    return counted;
}

// The rate every per-polygon and per-vertex test shares, or 0 when they differ (or share one
// that never fires).
inline int SharedPolygonRate(const Settings& s) {
    const int rate = s.AddPointMutation;
    for (int other : {s.DelPointMutation, s.AlphaMutation, s.ComponentMutation,
                      s.PointMaxMutation, s.PointMidMutation, s.PointMinMutation})
        if (other != rate) return 0;
    return rate >= 2 ? rate : 0;
}

// True when every vertex lies on the target, so that the clamp of a vertex whose tests do not
// fire changes nothing (a drawing from a damaged file may break this).
inline bool VerticesOnTarget(const DnaDrawing& drawing, const Settings& s) {
    for (const DnaPolygon& polygon : drawing.polygons)
        for (const DnaPoint& point : polygon.points)
            if (point.x < 0 || point.y < 0 || point.x >= s.ScreenWidth ||
                point.y >= s.ScreenHeight)
                return false;
    return true;
}

// The same changes as MutateDrawing, from the same draws, without making the tests that do not
// fire one by one: when the per-polygon tests share one rate, the stream is scanned for the
// next draw that fires, which is mapped back to its polygon and test, and the walk takes over
// there for the rest of that polygon.
template <class Recorder>
bool MutateDrawingSkipping(DnaDrawing& drawing, Recorder& recorder, const Settings& s, DrawStream& d,
                           const ChanceRate& rate) {
    bool counted = MutatePolygonList(drawing, recorder, s, d);
    auto& polygons = drawing.polygons;
    for (auto polygon = polygons.begin(); polygon != polygons.end(); ++polygon) {
        std::size_t quiet = 0;
        for (auto rest = polygon; rest != polygons.end(); ++rest) quiet += QuietDraws(*rest);
        std::size_t test = d.SkipQuiet(quiet, rate);
        if (test == quiet) break;  // none of the remaining tests fires
        while (test >= QuietDraws(*polygon)) test -= QuietDraws(*polygon++);
        if (MutatePolygon(*polygon, recorder, s, d, test)) counted = true;
    }
    return counted;
}

// One DnaDrawing::Mutate call, the walk or the skip: the one place that chooses. A caller
// that knows every vertex is on the target says so (`onTarget`), sparing the check. A stream
// of rand()'s own values makes them one at a time, so it walks: skipping gains nothing there.
template <class Recorder>
bool Mutate(DnaDrawing& drawing, Recorder& recorder, const Settings& s, DrawStream& d, bool onTarget = false) {
    const int rate = SharedPolygonRate(s);
    if (rate && d.Using() == DrawStream::Source::Generator && (onTarget || VerticesOnTarget(drawing, s)))
        return MutateDrawingSkipping(drawing, recorder, s, d, ChanceRate(rate));
    return MutateDrawing(drawing, recorder, s, d);
}

// Makes the changes and keeps no record of them.
struct Unrecorded {
    using Polygons = std::list<DnaPolygon>;
    using Points = std::list<DnaPoint>;
    void InsertedPolygon(Polygons&, Polygons::iterator) {}
    void ErasePolygon(Polygons& list, Polygons::iterator at) { list.erase(at); }
    void MovePolygon(Polygons& list, Polygons::iterator moved, Polygons::iterator before) {
        list.splice(before, list, moved);
    }
    void ErasePoint(Points& list, Points::iterator at) { list.erase(at); }
};

}  // namespace mutation
