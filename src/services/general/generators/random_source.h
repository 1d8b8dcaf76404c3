#pragma once

#include <cstdint>

namespace strovane {

// Uniform integer draws for the generators. The program uses the platform's secure source; tests
// hand in a seeded one so that a draw sequence can be replayed.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A uniform draw in [0, n); 0 without a draw when n is 0.
    virtual std::uint32_t uniform(std::uint32_t n) = 0;

    // libsodium's CSPRNG (randombytes_uniform: no modulo bias).
    static RandomSource& secure();
};

// A deterministic stream (libsodium's ChaCha20-based randombytes_buf_deterministic) from a seed:
// the same seed gives the same draws. For tests and benchmarks, never for secrets.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed);
    std::uint32_t uniform(std::uint32_t n) override;

private:
    std::uint32_t next32();
    unsigned char seed_[32] = {};
    unsigned char block_[256] = {};
    int used_ = 256;
    std::uint64_t counter_ = 0;
};

} // namespace strovane
