#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

namespace strovane {

// The cloud service's forbid reasons that the transports act on, by code.
enum class ForbidResultReason : int { TwoFactorRequired = 2, PromptLoginRequired = 28, InvalidVandryHash = 36 };

// The organisation key hash the program sent is stale: discard the stored organisation key,
// rebuild the organisation's client and reload the cloud view, at most twice between successful
// writes.
class VandryStaleKeyGuard {
public:
    static QCoro::Task<void> onInvalidVandryHash(QString id);
    static void markValid(const QString& id);

    static int attempts(const QString& id);
    static void resetForTesting();
};

// The cloud service asks for a new sign-in: show the cloud sign-in view once per organisation until
// a later call succeeds.
class VandryPromptLoginGuard {
public:
    static QCoro::Task<void> onSignInRequired(QString id, int reason);
    static void markPending(const QString& id);
    static void markSignedIn(const QString& id);

    static bool isPending(const QString& id);
    static void resetForTesting();
};

} // namespace strovane
