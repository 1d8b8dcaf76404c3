#pragma once

#include <cstddef>
#include <cstdint>

namespace quorlen_tessik {

// OpenSSH's bcrypt_pbkdf (the KDF of passphrase-protected "openssh-key-v1" files). 0 on success.
int bcryptPbkdf(const uint8_t* pass, size_t passLen, const uint8_t* salt, size_t saltLen, uint8_t* key, size_t keyLen,
                unsigned rounds);

} // namespace quorlen_tessik
