#pragma once

// The draw stream's two loops: making the C library generator's words a block at a time, and
// finding the first of many draws that makes a test fire. Each as a plain loop and, where the
// build has SSE2, a vector one giving the very same values; the kernel table picks one.

#include <cstddef>
#include <cstdint>

// The generator: w(n) = w(n - 3) + w(n - 31) mod 2^32, each value w >> 1.
constexpr int kDrawLag = 31;
constexpr int kDrawBlock = 512;

// A test's rate as a divisor (see ChanceRate): n is a multiple of the rate exactly when
// rotr(n * inverse, shift) <= limit.
struct FiringTest {
    std::uint32_t inverse, limit;
    int shift;
};

namespace plain {
// Makes words r[kDrawLag .. kDrawLag + kDrawBlock) from the kDrawLag before them, and their
// values into out[0 .. kDrawBlock).
void MakeDraws(std::uint32_t* r, std::int32_t* out);
// Where the search for the first firing value must start: past whole groups of eight that
// hold none (the plain loop skips none).
inline std::size_t FiringGroup(const std::int32_t*, std::size_t, const FiringTest&) { return 0; }
}  // namespace plain

namespace simd {
void MakeDraws(std::uint32_t* r, std::int32_t* out);
std::size_t FiringGroup(const std::int32_t* values, std::size_t count, const FiringTest& test);
}  // namespace simd
