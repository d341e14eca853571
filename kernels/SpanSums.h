#pragma once

// The shape search's inner loop: a span's sixteen sums (the difference of two rows of running
// sums) added to sixteen totals. Inlined where it runs, so the kernel table names the twin in
// use (vectorSums) instead of holding a function.

#include "kernels/PixelKernels.h"  // POLYEVOLVE_SIMD

#include <cstdint>

constexpr int kSpanSums = 16;

namespace plain {
inline void AddSpanSums(const std::uint32_t* a, const std::uint32_t* b, std::uint64_t* total) {
    for (int f = 0; f < kSpanSums; ++f) total[f] += b[f] - a[f];
}
}  // namespace plain

#if POLYEVOLVE_SIMD
namespace simd {
// Four sums at a time; a row's differences are exact in 32 bits and widen to 64 as they are added.
inline void AddSpanSums(const std::uint32_t* a, const std::uint32_t* b, std::uint64_t* total) {
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        const __m128i d = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * k)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * k)));
        __m128i* low = reinterpret_cast<__m128i*>(total + 4 * k);
        __m128i* high = reinterpret_cast<__m128i*>(total + 4 * k + 2);
        _mm_store_si128(low, _mm_add_epi64(_mm_load_si128(low), _mm_unpacklo_epi32(d, zero)));
        _mm_store_si128(high, _mm_add_epi64(_mm_load_si128(high), _mm_unpackhi_epi32(d, zero)));
    }
}
}  // namespace simd
#endif

// The twin the table chose (`vector`: KernelTable::vectorSums); `total` 16-byte aligned.
inline void AddSpanSums(bool vector, const std::uint32_t* a, const std::uint32_t* b, std::uint64_t* total) {
#if POLYEVOLVE_SIMD
    if (vector) return simd::AddSpanSums(a, b, total);
#endif
    (void)vector;
    plain::AddSpanSums(a, b, total);
}
