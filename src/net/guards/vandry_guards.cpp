#include "net/guards/vandry_guards.h"

#include "core/log/log_helper.h"
#include "net/net_services.h"
#include "net/transport/business_requests.h"

namespace strovane {
namespace {
QHash<QString, int> gAttempts;
bool gStaleKeyRunning = false;
QSet<QString> gPending;
} // namespace

QCoro::Task<void> VandryStaleKeyGuard::onInvalidVandryHash(QString id) {
    if (gStaleKeyRunning) {
        co_return;
    }
    const int attempts = gAttempts.value(id, 0);
    if (attempts >= 2) {
        LogHelper::writeInLog(QStringLiteral("[VandryStaleKey] gave up refreshing ") + id + QStringLiteral(" after ") +
                              QString::number(attempts) + QStringLiteral(" attempts"));
        co_return;
    }
    gStaleKeyRunning = true;
    gAttempts.insert(id, attempts + 1);
    std::optional<QString> error;
    try {
        ShellBridge& shell = NetServices::current().shellOrDefault();
        co_await shell.setSecurePreference(QStringLiteral("company-key-") + id, QString());
        BusinessRequests::invalidateDioClient(id);
        co_await shell.loadCloudView(std::nullopt);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error) {
        LogHelper::writeInLog(QStringLiteral("[VandryStaleKey] refresh failed: ") + *error);
    }
    gStaleKeyRunning = false;
}

void VandryStaleKeyGuard::markValid(const QString& id) {
    gAttempts.remove(id);
}

int VandryStaleKeyGuard::attempts(const QString& id) {
    return gAttempts.value(id, 0);
}

void VandryStaleKeyGuard::resetForTesting() {
    gAttempts.clear();
    gStaleKeyRunning = false;
}

QCoro::Task<void> VandryPromptLoginGuard::onSignInRequired(QString id, int reason) {
    if (gPending.contains(id)) {
        co_return;
    }
    gPending.insert(id);
    std::optional<QString> error;
    try {
        const NetServices& services = NetServices::current();
        std::optional<SelectedApplicationContextInfo> selected;
        if (services.applications) {
            selected = co_await services.applications->getSelectedApplicationContext();
        }
        if (selected && selected->type == 2 && selected->id == id) {
            const QString reasonName = reason == 2    ? QStringLiteral("ForbidResultReason.TwoFactorRequired")
                                       : reason == 28 ? QStringLiteral("ForbidResultReason.PromptLoginRequired")
                                                      : QStringLiteral("ForbidResultReason.") + QString::number(reason);
            LogHelper::writeInLog(QStringLiteral("[VandryPromptLogin] ") + id +
                                  QStringLiteral(" requires a new sign-in (") + reasonName + QLatin1Char(')'));
            co_await services.shellOrDefault().loadCloudView(reason);
        } else {
            gPending.remove(id);
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error) {
        gPending.remove(id);
        LogHelper::writeInLog(QStringLiteral("[VandryPromptLogin] could not show the sign-in view: ") + *error);
    }
}

void VandryPromptLoginGuard::markPending(const QString& id) {
    gPending.insert(id);
}

void VandryPromptLoginGuard::markSignedIn(const QString& id) {
    gPending.remove(id);
}

bool VandryPromptLoginGuard::isPending(const QString& id) {
    return gPending.contains(id);
}

void VandryPromptLoginGuard::resetForTesting() {
    gPending.clear();
}

} // namespace strovane
