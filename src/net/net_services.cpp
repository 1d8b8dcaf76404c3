#include "net/net_services.h"

#include "core/app/package_info.h"
#include "core/time/clock.h"
#include "net/auth/entra/entra_challenge.h"

#include <stdexcept>

namespace strovane {

QCoro::Task<void> ShellBridge::loadCloudView(std::optional<int>) {
    throw std::runtime_error("RefHolder not initialized");
    co_return;
}

QCoro::Task<void> ShellBridge::setSecurePreference(QString, QString) {
    co_return;
}

QCoro::Task<CloudStatusReport> ShellBridge::checkCloudStatus() {
    co_return CloudStatusReport{};
}

bool PreAuthDirectory::isChallengeResponse(const HttpResponse& response) const {
    return EntraChallenge::isChallengeResponse(response);
}

NetServices& NetServices::current() {
    static NetServices services;
    return services;
}

void NetServices::install(NetServices services) {
    current() = std::move(services);
}

Clock& NetServices::clockOrSystem() const {
    return clock ? *clock : Clock::system();
}

ShellBridge& NetServices::shellOrDefault() const {
    static ShellBridge fallback;
    return shell ? *shell : fallback;
}

std::optional<QString> NetServices::environmentVariable(const QString& name) const {
    return settings.environmentVariable ? settings.environmentVariable(name) : std::nullopt;
}

QString NetServices::applicationVersion() const {
    return settings.applicationVersion ? settings.applicationVersion() : PackageInfo::applicationVersion();
}

} // namespace strovane
