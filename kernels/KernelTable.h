#pragma once

// Every vector kernel of the program in one table for each instruction set, the plain twins
// beside them: the fill, the metric, the fast evaluator's row painter, the draw stream, the
// shape search's coverage sums. The widest set this build and this processor have is chosen
// once, at the first call; every set gives the very same values. A new kernel is a field here
// and its twins in this folder.

#include "kernels/DrawKernels.h"
#include "kernels/PixelKernels.h"
#include "kernels/RowPaint.h"

#include <cstdint>
#include <ostream>
#include <string>

enum class KernelSet { Plain, Sse2, Avx2 };

// Whether this build holds the set and this processor can run it.
bool KernelsAvailable(KernelSet set);
// The set in use: the widest available, unless POLYEVOLVE_KERNELS (plain, sse2 or avx2) names
// another available one, or UseKernels chose one.
KernelSet RunningKernels();
// Makes `set` the one in use (tests and benchmarks compare them); false, changing nothing,
// when it is not available.
bool UseKernels(KernelSet set);
const char* KernelName(KernelSet set);
// What is wrong with POLYEVOLVE_KERNELS, in one line for the programs to refuse it with, or ""
// when it is not set or names a set that runs here.
std::string KernelRequestProblem();
// The programs' refusal of it: false, after that line on `err`, when it cannot be had.
bool KernelRequestUsable(std::ostream& err);

using RowDistanceFn = std::uint32_t (*)(const Uint32* p, const Uint32* q, int n);
using BlendSpanFn = void (*)(Uint32* row, int left, int right, const Blend& blend);
using PixelDistancesFn = void (*)(const Uint32* p, const Uint32* q, int n, std::uint32_t* out);
using AddToEachFn = void (*)(std::uint32_t* words, int n, std::uint32_t shift);
using PaintRowsFn = std::uint64_t (*)(const PaintJob& job);
using MakeDrawsFn = void (*)(std::uint32_t* r, std::int32_t* out);
using FiringGroupFn = std::size_t (*)(const std::int32_t* values, std::size_t count, const FiringTest& test);

// One set's kernels. Fetched once for a run of calls (a row, a batch, a block of draws).
struct KernelTable {
    KernelSet set;
    RowDistanceFn rowDistance;        // the error metric over a row
    BlendSpanFn blendSpan;            // the fill's span, exports' too
    PixelDistancesFn pixelDistances;  // the caches' running error sums (no AVX2 twin: SSE2's)
    AddToEachFn addToEach;            // the rest of a row of those sums shifted (SSE2's again)
    PaintRowsFn paintRows;            // the fast evaluator's paint-and-score of a region
    MakeDrawsFn makeDraws;            // the draw stream's generator, a block at a time
    FiringGroupFn firingGroup;        // the draw stream's look for a test that fires
    // The shape search's coverage sums, four fields to a vector: inlined in its inner loop
    // (a call a span would cost more than the sum), so the table says which twin runs.
    bool vectorSums;
};
// The table of the set in use.
const KernelTable& Kernels();
// The table of a set this build and processor have (tests and benchmarks hold them side by
// side); the plain one for any other.
const KernelTable& KernelsOf(KernelSet set);

namespace avx2 {
// The AVX2 kernels as plain calls, for code not compiled for AVX2 (the tests); only when
// KernelsAvailable(KernelSet::Avx2).
std::uint32_t CallRowDistance(const Uint32* p, const Uint32* q, int n);
void CallBlendSpan(Uint32* row, int left, int right, const Blend& blend);
}  // namespace avx2
