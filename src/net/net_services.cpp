#include "net/net_services.h"

#include "core/app/package_info.h"
#include "core/time/clock.h"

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

namespace {
QStringList& identityHosts() {
    static QStringList hosts;
    return hosts;
}
const QStringList kMicrosoftIdentityHosts = {QStringLiteral("login.microsoftonline.com"),
                                             QStringLiteral("login.microsoftonline.us"),
                                             QStringLiteral("login.microsoft.com"),
                                             QStringLiteral("login.windows.net"),
                                             QStringLiteral("login.partner.microsoftonline.cn"),
                                             QStringLiteral("sts.windows.net")};
} // namespace

bool PreAuthDirectory::isChallengeResponse(const HttpResponse& response) const {
    return EntraChallenge::isChallengeResponse(response);
}

bool EntraChallenge::isIdentityProviderHost(const QString& host) {
    const QStringList& hosts = identityHosts().isEmpty() ? kMicrosoftIdentityHosts : identityHosts();
    return hosts.contains(host.toLower());
}

void EntraChallenge::setIdentityProviderHostsForTesting(QStringList hosts) {
    identityHosts() = std::move(hosts);
}

bool EntraChallenge::isChallengeResponse(const HttpResponse& response) {
    if (isIdentityProviderHost(response.realUrl.host())) {
        return true;
    }
    const int status = response.statusCode.value_or(0);
    if (status >= 300 && status < 400) {
        const QUrl location = response.realUrl.resolved(QUrl(response.header(QStringLiteral("location"))));
        if (isIdentityProviderHost(location.host())) {
            return true;
        }
    }
    return status == 401 && response.header(QStringLiteral("www-authenticate"))
                                .contains(QLatin1String("microsoftonline"), Qt::CaseInsensitive);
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
