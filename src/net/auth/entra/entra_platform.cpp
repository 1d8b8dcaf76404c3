#include "net/auth/entra/entra_platform.h"

#include "core/crypto/base64_text.h"
#include "net/http/http_client.h"
#include "net/net_services.h"

#include <QDesktopServices>
#include <QJsonDocument>

namespace strovane {

using namespace std::chrono_literals;

EntraPlatform& EntraPlatform::current() {
    static EntraPlatform platform;
    return platform;
}

void EntraPlatform::install(EntraPlatform platform) {
    current() = std::move(platform);
}

bool EntraPlatform::open(const QUrl& url) const {
    return openUrl ? openUrl(url) : QDesktopServices::openUrl(url);
}

void EntraPlatform::raise() const {
    if (raiseWindow) {
        raiseWindow();
    }
}

std::optional<QJsonObject> EntraPlatform::decode(const QString& jwt) const {
    return decodeJwtPayload ? decodeJwtPayload(jwt) : decodeJwtPayloadUnverified(jwt);
}

std::shared_ptr<HttpClient> EntraPlatform::newTokenClient() const {
    if (tokenClient) {
        return tokenClient();
    }
    HttpClientOptions options;
    options.connectTimeout = 30s;
    options.receiveTimeout = 30s;
    options.clock = clock ? clock : NetServices::current().clock;
    return std::make_shared<HttpClient>(options);
}

Clock& EntraPlatform::clockOrDefault() const {
    return clock ? *clock : NetServices::current().clockOrSystem();
}

std::optional<QJsonObject> EntraPlatform::decodeJwtPayloadUnverified(const QString& jwt) {
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return std::nullopt;
    }
    const std::optional<QByteArray> payload = base64_text::decodeTolerant(parts.at(1));
    if (!payload) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(*payload);
    if (!doc.isObject()) {
        return std::nullopt;
    }
    return doc.object();
}

} // namespace strovane
