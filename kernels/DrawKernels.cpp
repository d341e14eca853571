#include "kernels/DrawKernels.h"

#include "kernels/PixelKernels.h"  // POLYEVOLVE_SIMD

namespace {

// Three words at a time from word i on, each the next of its own chain (word n needs word
// n - 3); the last three stay in registers: reading them back from memory right after they
// were stored stalls the processor on every word.
void MakeDrawsFrom(std::size_t i, std::uint32_t* r, std::int32_t* out) {
    constexpr std::size_t kEnd = kDrawLag + kDrawBlock;
    std::uint32_t a = r[i - 3], b = r[i - 2], c = r[i - 1];
    for (; i + 3 <= kEnd; i += 3) {
        a += r[i - kDrawLag];
        b += r[i + 1 - kDrawLag];
        c += r[i + 2 - kDrawLag];
        r[i] = a;
        r[i + 1] = b;
        r[i + 2] = c;
        out[i - kDrawLag] = std::int32_t(a >> 1);
        out[i + 1 - kDrawLag] = std::int32_t(b >> 1);
        out[i + 2 - kDrawLag] = std::int32_t(c >> 1);
    }
    for (; i < kEnd; ++i) {
        const std::uint32_t word = r[i - kDrawLag] + a;
        r[i] = word;
        out[i - kDrawLag] = std::int32_t(word >> 1);
        a = b;
        b = c;
        c = word;
    }
}

}  // namespace

void plain::MakeDraws(std::uint32_t* r, std::int32_t* out) { MakeDrawsFrom(kDrawLag, r, out); }

#if POLYEVOLVE_SIMD
void simd::MakeDraws(std::uint32_t* r, std::int32_t* out) {
    // The same three chains in the low lanes of a vector; the fourth lane's store is
    // overwritten by the next step, so the loop stops one word short of the end.
    std::size_t i = kDrawLag;
    __m128i last = _mm_setr_epi32(std::int32_t(r[i - 3]), std::int32_t(r[i - 2]), std::int32_t(r[i - 1]), 0);
    for (; i + 4 <= std::size_t(kDrawLag + kDrawBlock); i += 3) {
        last = _mm_add_epi32(last, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i - kDrawLag)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), last);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i - kDrawLag), _mm_srli_epi32(last, 1));
    }
    MakeDrawsFrom(i, r, out);
}

std::size_t simd::FiringGroup(const std::int32_t* values, std::size_t count, const FiringTest& test) {
    // Four values a lane group, the same arithmetic as ChanceRate::Fires: the 32-bit products
    // from two 64-bit multiplies, the rotation from two shifts, the unsigned compare by
    // flipping signs.
    const __m128i one = _mm_set1_epi32(1), zero = _mm_setzero_si128();
    const __m128i inverse = _mm_set1_epi32(std::int32_t(test.inverse));
    const __m128i sign = _mm_set1_epi32(std::int32_t(0x80000000u));
    const __m128i limit = _mm_xor_si128(_mm_set1_epi32(std::int32_t(test.limit)), sign);
    const __m128i right = _mm_cvtsi32_si128(test.shift), left = _mm_cvtsi32_si128((32 - test.shift) & 31);
    const bool rotate = test.shift != 0;
    std::size_t k = 0;
    for (; k + 8 <= count; k += 8) {
        int fired = 0;
        for (int half = 0; half < 2; ++half) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + k + 4 * half));
            const __m128i n = _mm_sub_epi32(v, one);
            const __m128i even = _mm_mul_epu32(n, inverse);
            const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(n, 32), inverse);
            __m128i x = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                           _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
            if (rotate) x = _mm_or_si128(_mm_srl_epi32(x, right), _mm_sll_epi32(x, left));
            const __m128i over = _mm_cmpgt_epi32(_mm_xor_si128(x, sign), limit);
            const __m128i none = _mm_or_si128(over, _mm_cmpeq_epi32(v, zero));
            fired |= _mm_movemask_epi8(none) ^ 0xffff;
        }
        if (fired) break;
    }
    return k;
}
#endif
