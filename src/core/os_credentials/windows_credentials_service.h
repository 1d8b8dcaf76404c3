#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace strovane {

class OsAccount;

// Checks that a typed password is the password of the account that runs the program, trying the
// user and domain combinations an account may log on with. Make one per verification.
class WindowsCredentialsService {
public:
    using Attempt = std::pair<QString, QString>; // (user, domain)

    WindowsCredentialsService();
    explicit WindowsCredentialsService(std::shared_ptr<OsAccount> account);

    bool verifyPassword(const QString& password);

    // The logon attempts, in order, for user U, principal name P (may be absent), authentication
    // domain D and computer name C. Verification stops at the first success.
    static QList<Attempt> logonAttempts(const QString& user, const std::optional<QString>& principal,
                                        const QString& domain, const QString& computer);
    static bool isCloudAccount(const QString& user, const std::optional<QString>& principal);

private:
    std::shared_ptr<OsAccount> account_;
};

} // namespace strovane
