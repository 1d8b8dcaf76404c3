#pragma once

// Turns what a user types into a cloud organisation's address, and decides whether the cloud may move an
// organisation to another address.

#include <QString>

#include <functional>
#include <optional>

namespace strovane {

// The known cloud domains: two labels each (a name and a top-level label).
struct CloudDomains {
    QString production = QStringLiteral("quorlen.cloud");
    QString staging = QStringLiteral("quorlen-staging.cloud");
    // Recognised in addresses, never appended.
    QString corporate = QStringLiteral("quorlen.com");
};

class CloudUrlExtension {
public:
    CloudUrlExtension() = delete;

    // The full https address of an organisation, or an empty text. A bare name gets the staging domain with
    // `useStaging` (or, when that is not given, while the developer preference is on), the production domain
    // otherwise.
    static QString toCloudUrl(const QString& text, std::optional<bool> useStaging = std::nullopt);
    // Whether `candidate` may replace `current`: https without user information, and the same cloud domain
    // (another tenant of it) or, for an organisation on its own domain, the same host and port.
    static bool isSafeCloudMigrationTargetFrom(const QString& candidate, const QString& current,
                                               std::optional<bool> useStaging = std::nullopt);
    // Whether the address's last path segment is the all-zero GUID of the empty tenant.
    static bool hasEmptyCloudTenant(const QString& text);
    // The host's last two labels, or the host itself when it has one.
    static QString apexDomain(const QString& host);

    // Settings: the domains, and the developer preference `useDev` (off when not given).
    static void configure(CloudDomains domains, std::function<bool()> useDev);
    static const CloudDomains& domains();
    // Makes the HTTP clients normalise cloud addresses by this rule.
    static void installAsClientRule();
};

} // namespace strovane
