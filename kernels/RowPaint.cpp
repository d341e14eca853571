/*
 * Binds the shared row-painting loop PaintRowsWith to a plain kernel set and, where
 * POLYEVOLVE_SIMD is on, an SSE2 one. Both copy rows the same way; they differ only in how spans
 * are blended and how a row's distance is measured.
 */
#include "kernels/RowPaint.h"

#include "kernels/RowPainter.h"

#include <cstring>

namespace {

// Four bytes per Uint32 pixel; a null `from` means there is no picture underneath, so the n pixels
// get the background instead.
void CopyPixels(Uint32* to, const Uint32* from, int n, Uint32 background) {
    if (from)
        std::memcpy(to, from, std::size_t(n) * 4);
    else
        FillBackground(to, n, background);
}

struct PlainKernels {
    static void Copy(Uint32* to, const Uint32* from, int n, Uint32 background) {
        CopyPixels(to, from, n, background);
    }
    static void Blend(Uint32* row, int left, int right, const PaintLayer& layer) {
        plain::BlendSpan(row, left, right, layer.blend);
    }
    static std::uint32_t Distance(const Uint32* p, const Uint32* q, int n) { return plain::RowDistance(p, q, n); }
};

#if POLYEVOLVE_SIMD
struct Sse2Kernels {
    static void Copy(Uint32* to, const Uint32* from, int n, Uint32 background) {
        CopyPixels(to, from, n, background);
    }
    static void Blend(Uint32* row, int left, int right, const PaintLayer& layer) {
        // Aligned loads of the layer's keeps and terms, which PaintLayer's alignas(32) makes
        // valid; they are prepared once for each Blend call.
        const simd::Prepared prepared{_mm_load_si128(reinterpret_cast<const __m128i*>(layer.keeps)),
                                      _mm_load_si128(reinterpret_cast<const __m128i*>(layer.terms)),
                                      layer.blend};
        simd::BlendSpan(row, left, right, prepared);
    }
    static std::uint32_t Distance(const Uint32* p, const Uint32* q, int n) { return simd::RowDistance(p, q, n); }
};
#endif

}  // namespace

std::uint64_t PaintRowsPlain(const PaintJob& job) { return PaintRowsWith<PlainKernels>(job); }

#if POLYEVOLVE_SIMD
std::uint64_t PaintRowsSse2(const PaintJob& job) { return PaintRowsWith<Sse2Kernels>(job); }
#endif
