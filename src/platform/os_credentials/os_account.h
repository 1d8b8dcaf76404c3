#pragma once

#include <QString>

#include <optional>

namespace strovane {

// The computer's membership: the domain (or workgroup) name, the computer name, and whether the
// computer is joined to a domain.
struct DomainInfo {
    QString domainName;
    QString computerName;
    bool joined = false;
};

// What the operating system says about the account that runs the program, and the one password
// check it offers.
class OsAccount {
public:
    virtual ~OsAccount() = default;
    virtual std::optional<QString> currentUserName() = 0;
    // The user principal name (user@domain), when the account has one.
    virtual std::optional<QString> userPrincipalName() = 0;
    virtual DomainInfo domainInfo() = 0;
    // One logon attempt; never logs the password.
    virtual bool logon(const QString& user, const QString& domain, const QString& password) = 0;
    // False where the domain plays no part in a logon, so a user needs trying once only.
    virtual bool domainMatters() const = 0;
};

// Linux: the current user's password checked through PAM. The domain plays no part; PAM's own
// delay after a failure applies.
class PamOsAccount : public OsAccount {
public:
    // The PAM service; without /etc/pam.d/<service> PAM uses its "other" rules.
    static constexpr const char* serviceName = "strovane";

    std::optional<QString> currentUserName() override;
    std::optional<QString> userPrincipalName() override { return std::nullopt; }
    DomainInfo domainInfo() override;
    bool logon(const QString& user, const QString& domain, const QString& password) override;
    bool domainMatters() const override { return false; }
};

} // namespace strovane
