#include "core/crypto/crypto_utils.h"

#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <functional>

// encryptData/decryptData against the raw cipher they wrap (XChaCha20-Poly1305 in libsodium), at
// the sizes the program meets: a field (200 B), an entry (4 KiB), an attachment (1 MiB). The goal:
// our layer within 1.5x of the raw cipher at 4 KiB and above.

namespace {

using strovane::CryptoUtils;

const QByteArray& key() {
    static const QByteArray k = CryptoUtils::generateKey(32);
    return k;
}

QByteArray plaintext(qsizetype size) {
    return QByteArray(size, 'p');
}

void BM_EncryptData(benchmark::State& state) {
    const QByteArray plain = plaintext(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CryptoUtils::encryptDataBytes(plain, key()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_EncryptDataBase64(benchmark::State& state) {
    const QByteArray plain = plaintext(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CryptoUtils::encryptData(plain, key()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DecryptData(benchmark::State& state) {
    const QByteArray cipher = *CryptoUtils::encryptDataBytes(plaintext(state.range(0)), key());
    for (auto _ : state) {
        benchmark::DoNotOptimize(CryptoUtils::decryptDataBytes(cipher, key()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void rawEncrypt(const QByteArray& plain, QByteArray& out) {
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES];
    randombytes_buf(nonce, sizeof nonce);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(out.data()), &written,
                                               reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
                                               nullptr, 0, nullptr, nonce,
                                               reinterpret_cast<const unsigned char*>(key().constData()));
}

void BM_RawEncrypt(benchmark::State& state) {
    const QByteArray plain = plaintext(state.range(0));
    QByteArray out(plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    for (auto _ : state) {
        rawEncrypt(plain, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_RawDecrypt(benchmark::State& state) {
    const QByteArray plain = plaintext(state.range(0));
    unsigned char nonce[crypto_aead_xchacha20poly1305_ietf_NPUBBYTES] = {};
    QByteArray cipher(plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    unsigned long long written = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(key().constData());
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char*>(cipher.data()), &written,
                                               reinterpret_cast<const unsigned char*>(plain.constData()), plain.size(),
                                               nullptr, 0, nullptr, nonce, k);
    QByteArray out(plain.size(), Qt::Uninitialized);
    for (auto _ : state) {
        const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char*>(out.data()), &written, nullptr,
            reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size(), nullptr, 0, nonce, k);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

#define SIZES ->Arg(200)->Arg(4096)->Arg(1 << 20)
BENCHMARK(BM_EncryptData) SIZES;
BENCHMARK(BM_EncryptDataBase64) SIZES;
BENCHMARK(BM_RawEncrypt) SIZES;
BENCHMARK(BM_DecryptData) SIZES;
BENCHMARK(BM_RawDecrypt) SIZES;

// Nanoseconds per call, best of a few rounds.
double timePerCall(const std::function<void()>& call, int calls) {
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) {
            call();
        }
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count() / calls);
    }
    return best;
}

void printRatios() {
    std::printf("\nencryptData / decryptData against the raw cipher (goal: <= 1.5x from 4 KiB up)\n");
    for (qsizetype size : {qsizetype(200), qsizetype(4096), qsizetype(1) << 20}) {
        const int calls = size >= (1 << 20) ? 50 : 5000;
        const QByteArray plain = plaintext(size);
        QByteArray raw(size + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
        const QByteArray cipher = *CryptoUtils::encryptDataBytes(plain, key());
        const double ours =
            timePerCall([&] { benchmark::DoNotOptimize(CryptoUtils::encryptDataBytes(plain, key())); }, calls);
        const double baseline = timePerCall([&] { rawEncrypt(plain, raw); }, calls);
        const double oursDecrypt =
            timePerCall([&] { benchmark::DoNotOptimize(CryptoUtils::decryptDataBytes(cipher, key())); }, calls);
        // The raw cipher on the same bytes our ciphertext carries after its header and nonce.
        const auto* body = reinterpret_cast<const unsigned char*>(cipher.constData());
        QByteArray rawPlain(size, Qt::Uninitialized);
        const double baselineDecrypt = timePerCall(
            [&] {
                unsigned long long written = 0;
                benchmark::DoNotOptimize(crypto_aead_xchacha20poly1305_ietf_decrypt(
                    reinterpret_cast<unsigned char*>(rawPlain.data()), &written, nullptr, body + 32, cipher.size() - 32,
                    body, 8, body + 8, reinterpret_cast<const unsigned char*>(key().constData())));
            },
            calls);
        std::printf("%8lld B  encrypt %.2fx  decrypt %.2fx\n", static_cast<long long>(size), ours / baseline,
                    oursDecrypt / baselineDecrypt);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    return 0;
}
