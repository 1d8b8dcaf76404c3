#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class Clock;
class HttpClient;

// What the Entra pre-authentication client needs of the desktop and of time: the browser, the main
// window, JWT payloads, the token endpoint's HTTP client and the clock. The start-up sequence installs
// the window raiser; tests install fakes. Unset members take the defaults below.
struct EntraPlatform {
    // Opens an address in the default browser; false when it could not. Default: the desktop's opener.
    std::function<bool(const QUrl&)> openUrl;
    // Brings the main window to the front. Default: nothing (no window to raise).
    std::function<void()> raiseWindow;
    // The payload of a JWT, signature unchecked; none when it does not decode.
    std::function<std::optional<QJsonObject>(const QString&)> decodeJwtPayload;
    // A fresh client for one token request. Default: 30-second time-outs, every status an answer.
    std::function<std::shared_ptr<HttpClient>()> tokenClient;
    // Default: the net layer's clock.
    Clock* clock = nullptr;

    static EntraPlatform& current();
    static void install(EntraPlatform platform);

    bool open(const QUrl& url) const;
    void raise() const;
    std::optional<QJsonObject> decode(const QString& jwt) const;
    std::shared_ptr<HttpClient> newTokenClient() const;
    Clock& clockOrDefault() const;

    static std::optional<QJsonObject> decodeJwtPayloadUnverified(const QString& jwt);
};

} // namespace strovane
