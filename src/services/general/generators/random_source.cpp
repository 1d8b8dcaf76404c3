#include "services/general/generators/random_source.h"

#include <sodium.h>

#include <cstring>

namespace strovane {

namespace {

class SodiumRandomSource final : public RandomSource {
public:
    SodiumRandomSource() {
        // Safe to call more than once; fails only when the system has no entropy source.
        if (sodium_init() < 0)
            std::abort();
    }
    std::uint32_t uniform(std::uint32_t n) override { return n == 0 ? 0 : randombytes_uniform(n); }
};

} // namespace

RandomSource& RandomSource::secure() {
    static SodiumRandomSource source;
    return source;
}

SeededRandomSource::SeededRandomSource(std::uint64_t seed) {
    std::memcpy(seed_, &seed, sizeof seed);
}

std::uint32_t SeededRandomSource::next32() {
    if (used_ + 4 > static_cast<int>(sizeof block_)) {
        // Each block comes from the seed with the block counter folded into its tail.
        unsigned char blockSeed[randombytes_SEEDBYTES];
        std::memcpy(blockSeed, seed_, sizeof blockSeed);
        std::memcpy(blockSeed + 24, &counter_, sizeof counter_);
        ++counter_;
        randombytes_buf_deterministic(block_, sizeof block_, blockSeed);
        used_ = 0;
    }
    std::uint32_t v;
    std::memcpy(&v, block_ + used_, sizeof v);
    used_ += 4;
    return v;
}

std::uint32_t SeededRandomSource::uniform(std::uint32_t n) {
    if (n < 2)
        return 0;
    // Rejection sampling, as randombytes_uniform does, so the draws stay unbiased.
    const std::uint32_t min = (1U + ~n) % n;
    std::uint32_t r;
    do {
        r = next32();
    } while (r < min);
    return r % n;
}

} // namespace strovane
