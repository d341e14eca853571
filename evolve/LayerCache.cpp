/*
 * Keeps renders of the best drawing for the fast evaluator, along with per-row prefix sums of the
 * whole render's error against the goal. The renders are the whole drawing (`top`) and a few
 * partial renders taken at evenly spaced points in the painting order. Resize sizes `top` and the
 * sums, and Rebuild, which must follow it, sizes the levels and paints and scores everything from
 * the background. After an accepted change, Update repaints only the changed region, level by
 * level upward, then rescores it. OrderRows weighs a region's rows from the sums, and
 * PaintAndScore paints and scores a candidate in that order until a limit is reached.
 */
#include "evolve/LayerCache.h"

#include "kernels/KernelTable.h"

#include "evolve/ChangeRegion.h"
#include "evolve/FlatPolygon.h"
#include "evolve/RegionPaint.h"
#include "image/Image.h"
#include "kernels/PixelKernels.h"
#include "image/PolygonScan.h"

#include <algorithm>
#include <cstring>

Plane PlaneOf(const Image& image) {
    // SDL's pitch counts bytes, so dividing by 4 gives the row step in 32-bit pixels.
    return Plane{static_cast<Uint32*>(image.surface->pixels), image.surface->pitch / 4};
}

void LayerCache::Resize(int width_, int height_, int levels_) {
    width = width_;
    height = height_;
    maxLevels = levels_;
    // Levels are emptied here and sized only by Rebuild, so Level() is unusable until then.
    positions.clear();
    levels.clear();
    top.assign(std::size_t(width) * std::size_t(height), 0);
    const ScoredArea area = ScoredAreaOf(width, height);
    countedWidth = area.width;
    countedHeight = area.height;
    // Each row gets one extra entry. Entry 0 is never written by ScoreRange and stays the zero the
    // prefix starts from, and entry countedWidth holds the row's total.
    errorSums.assign(std::size_t(countedWidth + 1) * std::size_t(countedHeight), 0);
}

// Rewrites the prefix sums for pixels lo..hi of row y. The kernel puts raw per-pixel errors into
// entries lo+1..hi+1, the loop turns them into running sums from sums[lo], and later entries move
// by the change. Example: the row [0,5,9,12,20] with a new error of 1 at pixel 1 gives before=9
// and new entry 2 = 5+1 = 6, so shift is -3 and the tail becomes 9,17.
void LayerCache::ScoreRange(int y, int lo, int hi, const Plane& goal) {
    std::uint32_t* sums = ErrorSums(y);
    const Uint32* p = top.data() + std::size_t(y) * std::size_t(width);
    const Uint32* q = goal.Row(y);
    // The old total up to hi is read first, because the kernel overwrites it.
    const std::uint32_t before = sums[hi + 1];
    // The pixels' errors land where their sums go, and are summed up in place.
    Kernels().pixelDistances(p + lo, q + lo, hi - lo + 1, sums + lo + 1);
    std::uint32_t run = sums[lo];
    for (int x = lo + 1; x <= hi + 1; ++x) sums[x] = run += sums[x];
    // The rest of the row shifts by the range's change (modulo 2^32, where every true sum fits).
    const std::uint32_t shift = run - before;
    if (shift == 0) return;
    // Entries hi+2 through countedWidth are shifted, which is countedWidth-hi of them.
    Kernels().addToEach(sums + hi + 2, countedWidth - (hi + 2) + 1, shift);
}

std::uint64_t LayerCache::TotalError() const {
    std::uint64_t sum = 0;
    // Each row's last entry is its total. The rows are added in 64 bits, since together they can
    // pass 2^32.
    for (int y = 0; y < countedHeight; ++y) sum += ErrorSums(y)[countedWidth];
    return sum;
}

void LayerCache::Rebuild(const std::vector<const FlatPolygon*>& drawing, Image& work, const Plane& goal,
                         Uint32 background_) {
    background = background_;
    const int n = int(drawing.size());
    // Levels spread evenly through the painting order; fewer when there are few polygons.
    positions.clear();
    for (int j = 1; j <= maxLevels; ++j) {
        // Example: with maxLevels 3 and n 10, the positions are 10/4=2, 20/4=5 and 30/4=7. With n
        // 2 they are 0, 1 and 1, and only 1 survives the strictly-rising, inside-(0,n) test.
        const int position = int(std::int64_t(j) * n / (maxLevels + 1));
        if (position > 0 && position < n && (positions.empty() || position > positions.back()))
            positions.push_back(position);
    }
    levels.resize(positions.size());
    for (auto& level : levels) level.resize(top.size());

    const Plane canvas = PlaneOf(work);
    // Copies the canvas rows into a packed buffer of `width` pixels per row, since the surface's
    // pitch may be wider.
    auto keep = [&](std::vector<Uint32>& into) {
        for (int y = 0; y < height; ++y)
            std::memcpy(into.data() + std::size_t(y) * std::size_t(width), canvas.Row(y),
                        std::size_t(width) * 4);
    };
    work.Clear(background);
    std::size_t next = 0;
    for (int i = 0; i < n; ++i) {
        const FlatPolygon& p = *drawing[std::size_t(i)];
        work.Polygon(p.xs.data(), p.ys.data(), p.Count(), p.color);
        // Level `next` is copied once exactly positions[next] polygons are painted. Positions rise
        // strictly, so each level is taken once.
        if (next < positions.size() && positions[next] == i + 1) keep(levels[next++]);
    }
    keep(top);
    // Every row of the counted part is scored from entry 0, which rebuilds all the sums.
    for (int y = 0; y < countedHeight; ++y) ScoreRange(y, 0, countedWidth - 1, goal);
}

// Positions rise, so the loop stops at the first level holding a polygon past `unchanged`. With
// {2,5,7}, unchanged 5 gives 1 and unchanged 1 gives -1.
int LayerCache::LevelBelow(int unchanged) const {
    int level = -1;
    for (int j = 0; j < int(positions.size()) && positions[std::size_t(j)] <= unchanged; ++j)
        level = j;
    return level;
}

void LayerCache::Update(const std::vector<const FlatPolygon*>& drawing, int unchanged,
                        const ChangeRegion& region, const Plane& work, const Plane& goal) {
    for (int j = 0; j < int(positions.size()); ++j) {
        // A level holding only polygons below `unchanged` is already right.
        if (positions[std::size_t(j)] <= unchanged) continue;
        const Plane to = Level(j);
        // Levels go upward because level j is rebuilt from level j-1, which must already be
        // current. Level 0 starts from the background.
        if (j == 0) {
            CopyRegion(nullptr, to, region);
        } else {
            const Plane from = Level(j - 1);
            CopyRegion(&from, to, region);
        }
        // Position(-1) is 0, so level 0 is painted from the first polygon.
        PaintRegion(drawing, Position(j - 1), positions[std::size_t(j)], to, region);
    }
    // The top takes the candidate's pixels straight from `work` rather than being repainted, and
    // then its ranges are rescored.
    CopyRegion(&work, Top(), region);
    for (int y = region.firstRow; y <= region.lastRow; ++y)
        region.ForEachRange(y, [&](int lo, int hi) { ScoreRange(y, lo, hi, goal); });
}

void LayerCache::CopyRow(const Plane* from, const Plane& to, const ChangeRegion& region, int y) const {
    region.ForEachRange(y, [&](int lo, int hi) {
        const std::size_t bytes = std::size_t(hi - lo + 1) * 4;
        if (from)
            std::memcpy(to.Row(y) + lo, from->Row(y) + lo, bytes);
        else
            FillBackground(to.Row(y) + lo, hi - lo + 1, background);
    });
}

void LayerCache::CopyRegion(const Plane* from, const Plane& to, const ChangeRegion& region) const {
    for (int y = region.firstRow; y <= region.lastRow; ++y) CopyRow(from, to, region, y);
}

// The `span` lambda clips each scanline span to every range of the region on that row. For
// example, span 3..10 against range 8..20 paints 8..10.
void LayerCache::PaintRegion(const std::vector<const FlatPolygon*>& drawing, int first,
                             int last, const Plane& to, const ChangeRegion& region) {
    for (int i = first; i < last; ++i) {
        const FlatPolygon& p = *drawing[std::size_t(i)];
        if (region.Misses(p)) continue;
        const Blend blend = BlendOf(p.color);
        const BlendSpanFn paint = Kernels().blendSpan;
        auto span = [&to, &region, &blend, paint](int y, int left, int right) {
            region.ForEachRange(y, [&](int lo, int hi) {
                const int l = std::max(left, lo), r = std::min(right, hi);
                if (l <= r) paint(to.Row(y), l, r, blend);
            });
        };
        if (p.spansKnown) {
            const int from = std::max(region.firstRow, p.firstSpanRow);
            // This is the polygon's last span row, inclusive.
            const int through = std::min(region.lastRow, p.firstSpanRow + p.SpanRows() - 1);
            for (int y = from; y <= through; ++y) {
                if (region.RowEmpty(y)) continue;
                p.ForEachSpanIn(y, [&span, y](int left, int right) { span(y, left, right); });
            }
            continue;
        }
        // Without kept spans, the polygon is scan-converted over the region's rows only.
        scan::ScanPolygon(p.xs.data(), p.ys.data(), p.Count(), region.canvasWidth,
                          region.firstRow, region.lastRow, span);
    }
}

// Works as a counting sort on each row's weight bit length, from 32 down to 0. Heavier buckets
// come first, and rows keep ascending y within a bucket. For example, weight 1000 has 10 bits and
// sorts after a row of 1024 or more, while a zero weight goes last.
std::uint64_t LayerCache::OrderRows(const ChangeRegion& region, PaintScratch& scratch) const {
    // Two passes over the region's rows, the weights first, then each row straight into its
    // place: rows built and copied on the spot would be read back, field by field, before their
    // stores land, which the processor cannot forward and waits for.
    std::vector<std::uint8_t>& weights = scratch.weights;
    weights.clear();
    std::uint64_t total = 0;
    int count[33] = {};
    for (int y = region.firstRow; y <= region.lastRow; ++y) {
        const ChangeRegion::Row& row = region.rows[std::size_t(y)];
        // Rows with an empty first range are skipped here and in the second pass alike, so `k`
        // stays in step with `weights`.
        if (row[0].Empty()) continue;
        const std::uint32_t* sums = ErrorSums(y);
        // A row of the counted part sums to under 2^32.
        std::uint32_t weight = sums[row[0].hi + 1] - sums[row[0].lo];
        if (!row[1].Empty()) weight += sums[row[1].hi + 1] - sums[row[1].lo];
        total += weight;
        const int bits = weight ? 32 - __builtin_clz(weight) : 0;
        weights.push_back(std::uint8_t(bits));
        ++count[bits];
    }
    int start[33];
    // `start[bits]` is the first place of that bucket, since heavier buckets take the places
    // before it.
    for (int bits = 32, at = 0; bits >= 0; --bits) {
        start[bits] = at;
        at += count[bits];
    }
    scratch.rows.resize(weights.size());
    for (int y = region.firstRow, k = 0; y <= region.lastRow; ++y) {
        const ChangeRegion::Row& row = region.rows[std::size_t(y)];
        if (row[0].Empty()) continue;
        const int bits = weights[std::size_t(k++)];
        PaintRow& r = scratch.rows[std::size_t(start[bits]++)];
        r.y = y;
        r.lo0 = row[0].lo;
        r.hi0 = row[0].hi;
        r.lo1 = row[1].lo;
        r.hi1 = row[1].hi;
    }
    return total;
}

std::uint64_t LayerCache::PaintAndScore(const std::vector<const FlatPolygon*>& drawing,
                                        int first, int last, const Plane* from,
                                        const Plane& to, const Plane& goal,
                                        const ChangeRegion& region, std::uint64_t limit,
                                        PaintScratch& scratch) const {
    scratch.layers.clear();
    for (int i = first; i < last; ++i) {
        const FlatPolygon& p = *drawing[std::size_t(i)];
        // Polygons with known spans but no rows add nothing to the region.
        if (region.Misses(p) || (p.spansKnown && p.SpanRows() == 0)) continue;
        // The fallback repaints every polygon in [first, last) in plain region order and drops the
        // layers gathered so far. The limit still applies, but the OrderRows order does not.
        if (!p.spansKnown) {  // a polygon too big to keep spans of: one polygon at a time
            CopyRegion(from, to, region);
            PaintRegion(drawing, first, last, to, region);
            return RegionError(to, goal, region, limit);
        }
        scratch.layers.push_back(PaintLayerOf(p));
    }
    PaintJob job;
    job.layers = scratch.layers.data();
    job.layerCount = int(scratch.layers.size());
    // These rows are whatever OrderRows last left in `scratch`, so it must have run for this same
    // region.
    job.rows = scratch.rows.data();
    job.rowCount = int(scratch.rows.size());
    if (from) {
        job.from = from->pixels;
        job.fromPitch = from->pitch;
    }
    job.to = to.pixels;
    job.toPitch = to.pitch;
    job.goal = goal.pixels;
    job.goalPitch = goal.pitch;
    job.limit = limit;
    job.background = background;
    return Kernels().paintRows(job);
}

std::uint64_t RegionError(const Plane& a, const Plane& b, const ChangeRegion& region,
                          std::uint64_t limit) {
    std::uint64_t sum = 0;
    const RowDistanceFn distance = Kernels().rowDistance;
    for (int y = region.firstRow; y <= region.lastRow; ++y) {
        // A row of the counted part is under 16384 pixels, so its sum fits in 32 bits.
        region.ForEachRange(y, [&](int lo, int hi) {
            sum += distance(a.Row(y) + lo, b.Row(y) + lo, hi - lo + 1);
        });
        // The limit is checked only after whole rows, so the result can overshoot. With limit 100
        // and rows of 60, 50 and 30, it returns 110.
        if (sum >= limit) break;
    }
    return sum;
}
