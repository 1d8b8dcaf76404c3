#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace strovane {

// Addresses of cloud organisations: an organisation's name or address turned into its https base
// address, the empty-tenant test, and the check that a preferred address may replace the current one.
class CloudUrlExtension {
public:
    // The cloud service's own organisation domains (two labels each); deployment settings, by default
    // those the address cleaner strips.
    struct Domains {
        QString production;
        QString staging;
    };
    static void setDomains(Domains domains);
    static Domains domains();
    // Where the developer preference "useDev" is read when no staging flag is given (default: off).
    static void setUseDevReader(std::function<bool()> reader);

    // True when the last non-empty path segment is the zero tenant id.
    static bool hasEmptyCloudTenant(const QString& address);
    // An address with a scheme is kept less one trailing "/"; a name becomes "https://name." + domain.
    static QString toCloudUrl(const QString& address, std::optional<bool> useStaging = std::nullopt);
    // Whether the organisation may move from `current` to `target`: https only, no user info, and within the
    // cloud service's domain when the current address is in it, else the same host and port.
    static bool isSafeCloudMigrationTargetFrom(const QString& target, const QString& current, bool staging);

    // Installs toCloudUrl as the transport's rule for organisation addresses.
    static void install();
};

} // namespace strovane
