#include "genome/DrawStream.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "kernels/KernelTable.h"

// The C library's generator: 31 words seeded by a linear congruential fill, then
// r[i] = r[i-31] + r[i-3] (mod 2^32) with the first 310 results thrown away; rand() gives
// r[i] >> 1.

namespace {

constexpr int kDiscarded = 310;
constexpr int kCheckedValues = 400;

}  // namespace

ChanceRate::ChanceRate(int rate) {
    std::uint32_t odd = std::uint32_t(rate);
    while (odd % 2 == 0) {
        odd /= 2;
        ++shift_;
    }
    // Newton's iteration doubles the correct low bits of an odd number's inverse each time.
    std::uint32_t inverse = odd;
    for (int i = 0; i < 5; ++i) inverse *= 2u - odd * inverse;
    inverse_ = inverse;
    limit_ = 0xffffffffu / std::uint32_t(rate);
}

std::size_t ChanceRate::FirstFiring(const std::int32_t* values, std::size_t count) const {
    std::size_t k = Kernels().firingGroup(values, count, FiringTest{inverse_, limit_, shift_});
    while (k < count && !Fires(values[k])) ++k;
    return k;
}

DrawStream::DrawStream() : values_(kCapacity) {}

DrawStream::DrawStream(unsigned seed) : seeded_(true), seed_(seed), values_(kCapacity) {
    if (MatchesLibrary(seed)) {
        source_ = Source::Generator;
        StartGenerator(seed);
    }
}

void DrawStream::StartGenerator(unsigned seed) {
    // The library keeps the seed as a signed 32-bit word: seeds from 2^31 on are negative.
    std::int32_t state[kLag];
    std::int32_t word = std::int32_t(seed == 0 ? 1u : seed);
    state[0] = word;
    for (int i = 1; i < kLag; ++i) {
        // 16807 * word % 2147483647 without overflowing 31 bits.
        const std::int64_t hi = word / 127773, lo = word % 127773;
        word = std::int32_t(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        state[i] = word;
    }
    // The library walks the state with a front and a rear pointer three words apart; the last
    // kLag words of the discarded ones are what the first result is made from.
    int front = 3, rear = 0;
    std::uint32_t words[kLag];
    for (int i = 0; i < kLag; ++i) words[i] = std::uint32_t(state[i]);
    for (int i = 0; i < kDiscarded; ++i) {
        words[front] += words[rear];
        if (i >= kDiscarded - kLag) raw_[i - (kDiscarded - kLag)] = words[front];
        front = (front + 1) % kLag;
        rear = (rear + 1) % kLag;
    }
}

const char* DrawStream::Name(Source source) {
    return source == Source::Generator ? "own generator, the C library's rand() sequence"
                                       : "the C library's rand()";
}

bool DrawStream::MatchesLibrary(unsigned seed) {
    DrawStream own;
    own.source_ = Source::Generator;
    own.StartGenerator(seed);
    std::srand(seed);
    bool same = true;
    for (int i = 0; i < kCheckedValues && same; ++i) same = own.Next() == std::rand();
    std::srand(seed);
    return same;
}

void DrawStream::Extend(std::size_t wanted) {
    if (source_ == Source::Library) {
        // One rand() call a value, never ahead of need, so the C library's own state stays
        // where a program calling rand() itself would have it.
        for (std::size_t i = 0; i < wanted; ++i) values_[std::size_t(head_++) & kMask] = std::rand();
        return;
    }
    const MakeDrawsFn make = Kernels().makeDraws;
    while (wanted > 0) {
        // raw_[0, kLag) holds the last kLag words made, oldest first.
        std::uint32_t* r = raw_;
        make(r, values_.data() + (std::size_t(head_) & kMask));  // kBlock divides the ring
        std::copy(r + kBlock, r + kBlock + kLag, r);
        head_ += kBlock;
        wanted = wanted > kBlock ? wanted - kBlock : 0;
    }
}

namespace {

// The generator's words w(n) = w(n - 3) + w(n - 31) mod 2^32 are linear in any 31 in a row:
// w(m + n) = sum of c(k) w(m + k) where c is x^n modulo x^31 - x^28 - 1. Polynomials of 31
// coefficients mod 2^32, lowest first.
using Poly = std::array<std::uint32_t, 31>;

Poly Times(const Poly& a, const Poly& b) {
    std::uint32_t full[61] = {};
    for (int i = 0; i < 31; ++i)
        for (int j = 0; j < 31; ++j) full[i + j] += a[std::size_t(i)] * b[std::size_t(j)];
    // x^k = x^(k - 3) + x^(k - 31), from the top down.
    for (int k = 60; k >= 31; --k) {
        full[k - 3] += full[k];
        full[k - 31] += full[k];
    }
    Poly out;
    std::copy(full, full + 31, out.begin());
    return out;
}

Poly TimesX(const Poly& a) {
    Poly out;
    out[0] = a[30];
    for (std::size_t k = 1; k < 31; ++k) out[k] = a[k - 1];
    out[28] += a[30];
    return out;
}

}  // namespace

void DrawStream::Jump(std::uint64_t count) {
    Poly power{}, base{};
    power[0] = 1;
    base[1] = 1;
    for (std::uint64_t n = count; n > 0; n >>= 1) {
        if (n & 1) power = Times(power, base);
        base = Times(base, base);
    }
    std::uint32_t words[kLag];
    for (int j = 0; j < kLag; ++j) {
        std::uint32_t word = 0;
        for (int k = 0; k < kLag; ++k) word += power[std::size_t(k)] * raw_[k];
        words[j] = word;
        power = TimesX(power);
    }
    std::copy(words, words + kLag, raw_);
    head_ += count;
    read_ = head_;
    made_ = head_;
}

bool DrawStream::Seek(std::uint64_t position) {
    if (position > head_ || head_ - position > Reach() || position < made_) return false;
    read_ = position;
    return true;
}

bool DrawStream::GoTo(std::uint64_t position) {
    if (Seek(position)) return true;
    if (position < head_) {
        if (!seeded_) return false;
        *this = DrawStream(seed_);
    }
    // Far ahead: jump to the block before the position and make only what lies beyond it.
    if (source_ == Source::Generator && position - head_ > kCapacity) Jump((position - head_) / kBlock * kBlock - kBlock);
    Extend(std::size_t(position - head_));
    read_ = position;
    return true;
}

std::size_t DrawStream::SkipQuiet(std::size_t count, const ChanceRate& rate) {
    std::size_t passed = 0;
    while (passed < count) {
        if (read_ == head_) Extend(source_ == Source::Library ? 1 : kBlock);
        // Up to the end of what is made, of the ring, and of the count.
        const std::size_t at = std::size_t(read_) & kMask;
        const std::size_t run =
            std::min<std::uint64_t>({head_ - read_, kCapacity - at, count - passed});
        const std::size_t k = rate.FirstFiring(values_.data() + at, run);
        read_ += k;
        passed += k;
        if (k < run) break;  // the next value fires
    }
    return passed;
}
