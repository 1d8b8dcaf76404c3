#pragma once

#include "tessik_internal.h"

namespace quorlen_tessik {

// What a key file may ask of the Argon2 derivation: memory, and memory times passes.
constexpr uint32_t maxArgon2MemoryKiB = 256 * 1024;
constexpr uint64_t maxArgon2WorkKiB = 1024 * 1024;

struct PpkEncryptionConfig {
    std::string kdf = "Argon2id";
    uint32_t memoryKiB = 8192;
    uint32_t passes = 8;
    uint32_t parallelism = 1;
};

// A PuTTY private-key file (versions 2 and 3 read, version 3 written).
struct PpkFile {
    int version = 3;
    std::string algorithm;
    std::string encryption = "none";
    std::string comment;
    Bytes publicBlob;
    SecretBytes privateBlob; // as in the file: encrypted when `encryption` is not "none"
    Bytes mac;
    PpkEncryptionConfig kdf;
    Bytes salt;

    bool encrypted() const { return encryption != "none"; }

    // Structure check; an unencrypted file's MAC is checked here too.
    static PpkFile parse(const std::string& text);
    std::string toText() const;

    static PpkFile fromKey(const KeyMaterial& key, const std::string& comment);
    // Checks the MAC; a wrong passphrase fails.
    PpkFile decrypt(const std::string& passphrase) const;
    PpkFile encrypt(const std::string& passphrase, const PpkEncryptionConfig& config) const;
    // The key of an unencrypted file.
    std::shared_ptr<KeyMaterial> key() const;
};

} // namespace quorlen_tessik
