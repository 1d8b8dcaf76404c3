#pragma once

#include "model/business/decrypted_entry.h"

#include <QString>

#include <optional>

namespace strovane {

// Where an entry keeps its one-time-password settings: a credential entry in `Credentials`, any
// other entry in `OTP`, a row of a password list in that row. `index` picks the row.
class OTPEntrySettings {
public:
    OTPEntrySettings() = delete;

    static std::optional<QString> getKey(const biz::DecryptedEntry& entry, std::optional<int> index = std::nullopt);
    static std::optional<QString> getIssuer(const biz::DecryptedEntry& entry, std::optional<int> index = std::nullopt);
    static std::optional<QString> getAccount(const biz::DecryptedEntry& entry, std::optional<int> index = std::nullopt);
    static qint64 getTimeStep(const biz::DecryptedEntry& entry, std::optional<int> index = std::nullopt);
    // "6" or "8".
    static QString getDigits(const biz::DecryptedEntry& entry, std::optional<int> index = std::nullopt);
    // "SHA1", "SHA256" or "SHA512".
    static QString getAlgorithm(const biz::DecryptedEntry& entry, std::optional<int> index = std::nullopt);

    // The current code for the entry's settings and a plain secret; absent when the secret is
    // blank. Marks the entry's password prompt as viewed.
    static std::optional<QString> generateOtpCode(biz::DecryptedEntry* entry, const QString& secret);
};

} // namespace strovane
