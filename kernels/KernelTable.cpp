/*
 * Keeps one table of kernel function pointers for each instruction set, plus an atomic pointer to
 * the table in use. The tables are built once, on first use, and the plain kernels stand in for
 * any set the build or processor lacks. The pointer starts at the set that POLYEVOLVE_KERNELS
 * names if that set is available, and otherwise at the widest available set. UseKernels may move
 * the pointer later. KernelRequestProblem lets programs refuse a request that cannot be met, since
 * the initial choice would otherwise fall back without a word.
 */
#include "kernels/KernelTable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

bool KernelsAvailable(KernelSet set) {
    switch (set) {
        case KernelSet::Plain:
            return true;
        case KernelSet::Sse2:
            return POLYEVOLVE_SIMD != 0;
        case KernelSet::Avx2:
#if defined(POLYEVOLVE_AVX2) && !defined(POLYEVOLVE_NO_SIMD)
            return __builtin_cpu_supports("avx2");  // also asks whether the system keeps the registers
#else
            return false;
#endif
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

const char* KernelName(KernelSet set) {
    switch (set) {
        case KernelSet::Plain:
            return "plain";
        case KernelSet::Sse2:
            return "sse2";
        case KernelSet::Avx2:
            return "avx2";
    }
    return "plain";
}

namespace {

KernelSet Widest() {
    // The widest set is tried first. For example, a build without AVX2 running on an AVX2
    // processor gets Sse2.
    for (KernelSet set : {KernelSet::Avx2, KernelSet::Sse2})
        if (KernelsAvailable(set)) return set;
    return KernelSet::Plain;
}

KernelSet FromEnvironment() {
    const char* named = std::getenv("POLYEVOLVE_KERNELS");
    // A name that is unknown or unavailable falls through to Widest without complaint. Only
    // KernelRequestProblem reports it.
    if (named)
        for (KernelSet set : {KernelSet::Plain, KernelSet::Sse2, KernelSet::Avx2})
            if (std::strcmp(named, KernelName(set)) == 0 && KernelsAvailable(set)) return set;
    return Widest();
}

}  // namespace

std::string KernelRequestProblem() {
    const char* named = std::getenv("POLYEVOLVE_KERNELS");
    if (!named || !*named) return "";
    std::string running;
    // Lists the available sets widest first, for example "avx2, sse2, plain", for use in the
    // message.
    for (KernelSet set : {KernelSet::Avx2, KernelSet::Sse2, KernelSet::Plain})
        if (KernelsAvailable(set)) running += std::string(running.empty() ? "" : ", ") + KernelName(set);
    for (KernelSet set : {KernelSet::Plain, KernelSet::Sse2, KernelSet::Avx2})
        if (std::strcmp(named, KernelName(set)) == 0)
            return KernelsAvailable(set) ? "" : std::string("POLYEVOLVE_KERNELS=") + named +
                                                    ": not in this build or not run by this processor (it runs " +
                                                    running + ")";
    return std::string("POLYEVOLVE_KERNELS=") + named + ": not plain, sse2 or avx2 (this processor runs " + running + ")";
}

bool KernelRequestUsable(std::ostream& err) {
    const std::string problem = KernelRequestProblem();
    if (!problem.empty()) err << problem << "\n";
    return problem.empty();
}

namespace {

std::uint32_t PlainRowDistance(const Uint32* p, const Uint32* q, int n) { return plain::RowDistance(p, q, n); }
void PlainBlendSpan(Uint32* row, int left, int right, const Blend& blend) { plain::BlendSpan(row, left, right, blend); }
void PlainPixelDistances(const Uint32* p, const Uint32* q, int n, std::uint32_t* out) {
    plain::PixelDistances(p, q, n, out);
}
#if POLYEVOLVE_SIMD
std::uint32_t Sse2RowDistance(const Uint32* p, const Uint32* q, int n) { return simd::RowDistance(p, q, n); }
void Sse2BlendSpan(Uint32* row, int left, int right, const Blend& blend) { simd::BlendSpan(row, left, right, blend); }
void Sse2PixelDistances(const Uint32* p, const Uint32* q, int n, std::uint32_t* out) {
    simd::PixelDistances(p, q, n, out);
}
#endif

// Indexed by KernelSet; a set the build lacks holds the plain kernels.
struct Tables {
    KernelTable of[3];
    Tables() {
        const KernelTable plainSet{KernelSet::Plain, &PlainRowDistance, &PlainBlendSpan, &PlainPixelDistances,
                                   &plain::AddToEach, &PaintRowsPlain, &plain::MakeDraws, &plain::FiringGroup, false};
        // All three slots start as the plain table, so indexing by any KernelSet always yields
        // callable kernels.
        of[0] = of[1] = of[2] = plainSet;
#if POLYEVOLVE_SIMD
        of[1] = KernelTable{KernelSet::Sse2, &Sse2RowDistance, &Sse2BlendSpan, &Sse2PixelDistances,
                            &simd::AddToEach, &PaintRowsSse2, &simd::MakeDraws, &simd::FiringGroup, true};
#endif
#if defined(POLYEVOLVE_AVX2) && !defined(POLYEVOLVE_NO_SIMD)
        // The AVX2 slot is filled only when this processor runs AVX2. It reuses the SSE2 pixel
        // distances, add-to-each and draw kernels.
        if (KernelsAvailable(KernelSet::Avx2))
            of[2] = KernelTable{KernelSet::Avx2, &avx2::CallRowDistance, &avx2::CallBlendSpan, &Sse2PixelDistances,
                                &simd::AddToEach, &PaintRowsAvx2, &simd::MakeDraws, &simd::FiringGroup, true};
#endif
    }
};

const Tables& AllTables() {
    // This function-local static is built on the first call, and C++ initialises it only once even
    // when several threads make that call.
    static const Tables tables;
    return tables;
}

std::atomic<const KernelTable*>& Chosen() {
    // The environment is read only once, on the first call of Kernels or UseKernels. Later changes
    // to the variable have no effect.
    static std::atomic<const KernelTable*> chosen{&KernelsOf(FromEnvironment())};
    return chosen;
}

}  // namespace

const KernelTable& KernelsOf(KernelSet set) {
    // A set that is not available maps to index 0, the plain table.
    return AllTables().of[KernelsAvailable(set) ? int(set) : 0];
}

// Each call loads the pointer afresh. A caller holding the returned table keeps that set for its
// run of calls.
const KernelTable& Kernels() { return *Chosen().load(std::memory_order_relaxed); }

KernelSet RunningKernels() { return Kernels().set; }

bool UseKernels(KernelSet set) {
    if (!KernelsAvailable(set)) return false;
    Chosen().store(&KernelsOf(set), std::memory_order_relaxed);
    return true;
}
