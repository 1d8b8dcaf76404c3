// Cloud sign-in configuration, version gate and pre-login.

#include "services/business/auth_service_v3.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "net/transport/dio_client_factory.h"

#include <QCoro/QCoroFuture>

#include <QHash>
#include <QJsonDocument>
#include <QPromise>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <stdexcept>

namespace strovane::biz {

namespace {

const QString kZeroGuid = QStringLiteral("00000000-0000-0000-0000-000000000000");

QHash<QString, QFuture<AuthenticationResult>>& inFlightPreLogin() {
    static QHash<QString, QFuture<AuthenticationResult>> map;
    return map;
}

HttpHeaders jsonHeaders() {
    return HttpHeaders{{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                       {QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")}};
}

std::optional<std::array<qint64, 3>> coreVersion(const QString& text) {
    QString core = text.trimmed();
    const qsizetype cut = core.indexOf(QRegularExpression(QStringLiteral("[-+]")));
    if (cut >= 0)
        core.truncate(cut);
    const QStringList parts = core.split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    std::array<qint64, 3> out{0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        out[static_cast<size_t>(i)] = parts[i].toLongLong(&ok);
        if (!ok || parts[i].isEmpty())
            return std::nullopt;
    }
    return out;
}

// The last non-empty path segment is the all-zero tenant.
bool hasEmptyCloudTenant(const QString& url) {
    const QStringList segments = QUrl(url).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !segments.isEmpty() && segments.last() == kZeroGuid;
}

QJsonObject jwtClaims(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        throw std::runtime_error("The ID token is not a JWT");
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
    const QJsonDocument document = QJsonDocument::fromJson(payload);
    if (!document.isObject())
        throw std::runtime_error("The ID token's claims are not an object");
    return document.object();
}

} // namespace

AuthServiceV3::AuthServiceV3(std::shared_ptr<AuthEnvironment> environment) : environment_(std::move(environment)) {}

void AuthServiceV3::resetForTesting() {
    inFlightPreLogin().clear();
}

std::optional<bool> AuthServiceV3::isVersionAccepted(const QString& minimal, const QString& program) {
    const auto minimalCore = coreVersion(minimal);
    const auto programCore = coreVersion(program);
    if (!minimalCore || !programCore)
        return std::nullopt;
    return *minimalCore <= *programCore;
}

QString AuthServiceV3::fullVersionText(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?(?:-([0-9A-Za-z.-]+))?(?:\+([0-9A-Za-z.-]+))?$)"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return QString();
    auto number = [&](int i) {
        return m.captured(i).isEmpty() ? QStringLiteral("0") : QString::number(m.captured(i).toLongLong());
    };
    QString out = number(1) + QLatin1Char('.') + number(2) + QLatin1Char('.') + number(3);
    if (!m.captured(4).isEmpty())
        out += QLatin1Char('-') + m.captured(4);
    if (!m.captured(5).isEmpty())
        out += QLatin1Char('+') + m.captured(5);
    return out;
}

QCoro::Task<ServerConfigurationsResult> AuthServiceV3::getServerConfigurations(QString address, bool staging) {
    ServerConfigurationsResult result;
    try {
        const QString configurationsUrl =
            DioClientFactory::toCloudUrl(address) + QStringLiteral("/api/server-configurations");
        const HttpHeaders headers = jsonHeaders();
        const ResponseRecord response = co_await getWithoutBaseUrl(configurationsUrl, headers);
        if (response.statusCode != 200) {
            LogHelper::writeInLog(QStringLiteral("getServerConfigurations: status ") +
                                  QString::number(response.statusCode) + QStringLiteral(" for ") + configurationsUrl +
                                  QStringLiteral(" — ") + response.body());
            co_return result;
        }
        const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
        const QJsonObject object = decoded.isObject() ? decoded.toObject() : QJsonObject();
        ServerConfigurations configurations = ServerConfigurations::fromJson(object);
        configurations.url = address;
        result.isSolo = object.value(QStringLiteral("isSolo")).toBool(false);
        environment_->cacheSendUrl(configurations.sendUrl);

        const QString preferred = configurations.preferredUrl.value_or(QString());
        if (!preferred.isEmpty() && preferred != address) {
            if (hasEmptyCloudTenant(preferred)) {
                LogHelper::writeInLog(
                    QStringLiteral("getServerConfigurations - Ignored preferredUrl with empty tenant: ") + preferred);
            } else if (environment_->isSafeCloudMigrationTarget(preferred, address, staging)) {
                const QList<BusinessApplication> rows = co_await environment_->allApplications();
                for (const BusinessApplication& row : rows) {
                    if (row.url != address)
                        continue;
                    BusinessApplication moved = row;
                    moved.url = preferred;
                    co_await environment_->updateApplication(moved);
                    if (moved.id)
                        BusinessRequests::invalidateDioClient(*moved.id);
                    LogHelper::writeInLog(
                        QStringLiteral("getServerConfigurations - Migrated strovane url to preferredUrl: ") + address +
                        QStringLiteral(" -> ") + preferred);
                    break;
                }
            } else {
                LogHelper::writeInLog(QStringLiteral("getServerConfigurations - Rejected untrusted preferredUrl: ") +
                                      preferred + QStringLiteral(" (current: ") + address + QStringLiteral(")"));
            }
        }

        const QString encryptionService = configurations.encryptionServiceUrl.value_or(QString());
        if (!encryptionService.isEmpty()) {
            const QString healthUrl = encryptionService + QStringLiteral("/healthz");
            const ResponseRecord health = co_await getWithoutBaseUrl(healthUrl, headers);
            if (health.statusCode != 204)
                configurations.encryptionServiceUrl.reset();
        }
        result.configurations = std::move(configurations);
        co_return result;
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        LogHelper::writeInLog(QStringLiteral("getServerConfigurations: exception for ") + address +
                              QStringLiteral(" — ") + error);
        ServerConfigurationsResult failed;
        failed.error = error;
        co_return failed;
    }
}

QCoro::Task<MinVersionResult> AuthServiceV3::checkForStrovaneMinVersion(BusinessApplication application) {
    AuthServiceV3 fresh(environment_);
    const QString address = application.url.value_or(QString());
    const bool staging = environment_->useDev();
    const ServerConfigurationsResult read = co_await fresh.getServerConfigurations(address, staging);
    MinVersionResult out;
    out.configurations = read.configurations;
    out.isSolo = read.isSolo;
    if (read.configurations && read.configurations->integration &&
        read.configurations->integration->minimalStrovaneVersion) {
        const QString minimal = *read.configurations->integration->minimalStrovaneVersion;
        const std::optional<bool> accepted = isVersionAccepted(minimal, environment_->programVersion());
        if (accepted) {
            out.accepted = *accepted;
            if (!*accepted)
                out.error = VandryVersionError::TooLow;
            co_return out;
        }
        LogHelper::writeInLog(QStringLiteral("Error getting version from vandry: unreadable version ") + minimal);
    }
    co_return out;
}

QCoro::Task<std::optional<QString>> AuthServiceV3::getServerVersion(BusinessApplication application) {
    if (!application.url || application.url->isEmpty())
        co_return std::nullopt;
    BusinessApplicationInfo info{application.id, application.url, application.hash};
    const QString path = QStringLiteral("/version");
    const HttpHeaders headers = createHttpRequestHeader();
    const Target target{info, application.url};
    const ResponseRecord response = co_await get(path, headers, target);
    if (response.statusCode != 200)
        co_return std::nullopt;
    QString text = response.body().trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        text = text.mid(1, text.size() - 2);
    const QString version = fullVersionText(text);
    if (version.isEmpty())
        co_return std::nullopt;
    co_return version;
}

QCoro::Task<AuthenticationResult> AuthServiceV3::preLogin(std::optional<BusinessApplication> businessApp) {
    std::optional<BusinessApplication> app = businessApp;
    if (!app)
        app = co_await environment_->selectedApplication();
    const QString id = app && app->id ? *app->id : QString();
    if (id.isEmpty())
        co_return co_await runPreLogin(businessApp);
    auto& map = inFlightPreLogin();
    if (map.contains(id)) {
        QFuture<AuthenticationResult> running = map.value(id);
        AuthenticationResult shared = co_await running;
        co_return shared;
    }
    auto promise = std::make_shared<QPromise<AuthenticationResult>>();
    map.insert(id, promise->future());
    promise->start();
    AuthenticationResult result = co_await runPreLogin(app);
    map.remove(id);
    promise->addResult(result);
    promise->finish();
    co_return result;
}

QCoro::Task<AuthenticationResult> AuthServiceV3::runPreLogin(std::optional<BusinessApplication> app) {
    AuthenticationResult result;
    try {
        if (!app) {
            result.hasError = true;
            co_return result;
        }
        BusinessApplication row = *app;
        const BusinessApplicationInfo info{row.id, row.url, row.hash};
        const QString path = QStringLiteral("/authentication/pre-login");
        const HttpHeaders headers = createHttpRequestHeader();
        const QByteArray body;
        const Target target{info, row.url};
        const ResponseRecord response = co_await post(path, headers, body, target);
        if (response.statusCode == 401) {
            LogHelper::writeInLog(
                QStringLiteral("preLogin: 401 Unauthorized - token refresh failed, reconnection required"));
            result.reconnectionRequired = true;
            result.hasError = false;
            co_return result;
        }
        if (response.statusCode == 403) {
            bool ok = false;
            const QJsonValue decoded = StringHelper::jsonDecodeSafe(response.body());
            const QString text = decoded.isDouble() ? QString::number(decoded.toInteger()) : response.body().trimmed();
            const qint64 reason = text.toLongLong(&ok);
            if (ok)
                result.forbidReason = reason;
            result.hasError = false;
            co_return result;
        }
        if (response.statusCode != 200) {
            result.hasError = true;
            co_return result;
        }
        const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
        result = AuthenticationResult::fromJson(decoded.toObject());
        result.hasError = false;

        const QString id = row.id.value_or(QString());
        const std::optional<QJsonObject> tokenSet = co_await environment_->tokenSet(id);
        const QJsonObject tokens = tokenSet.value_or(QJsonObject());
        const QString idToken = tokens.value(QStringLiteral("idToken")).toString();
        (void)jwtClaims(idToken);

        const MinVersionResult version = co_await checkForStrovaneMinVersion(row);
        if (!id.isEmpty()) {
            const std::optional<BusinessApplication> stored = co_await environment_->applicationById(id);
            if (stored && stored->url && !stored->url->isEmpty() && stored->url != row.url)
                row.url = stored->url;
        }
        row.shouldUpdateStrovane = version.error == VandryVersionError::TooLow ? -1 : 0;
        row.userVaultId = result.authenticatedUser ? result.authenticatedUser->vaultId : std::nullopt;
        const std::optional<QString> serverVersion = co_await getServerVersion(row);
        row.version = serverVersion.value_or(QStringLiteral("2025"));

        if (!tokens.contains(QStringLiteral("companyKey"))) {
            result.forbidReason = 0;
            co_return result;
        }
        AuthenticationResult unlocked = co_await unlock(row, result, tokens, idToken, version.isSolo);
        co_return unlocked;
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Quorlen Cloud preLogin error: ") + QString::fromUtf8(e.what()));
        AuthenticationResult failed;
        failed.hasError = true;
        co_return failed;
    }
}

QCoro::Task<AuthenticationResult> AuthServiceV3::unlock(BusinessApplication row, AuthenticationResult result,
                                                        QJsonObject tokens, QString idToken, bool isSolo) {
    const QString id = row.id.value_or(QString());
    const QString preferenceKey = QStringLiteral("company-key-") + id;
    const std::optional<QString> storedKey = co_await environment_->securePreference(preferenceKey);
    const bool storedPresent = storedKey && !storedKey->isEmpty();
    const bool modeKnown = environment_->companyKeyModeKnown(tokens, row);
    const bool encryptionService = environment_->usesEncryptionService(tokens, row);
    const QString companyKey = tokens.value(QStringLiteral("companyKey")).toString();
    const bool companyKeyEmpty = companyKey.isEmpty();
    if (companyKeyEmpty)
        environment_->requirePromptLogin(row.url.value_or(QString()));

    std::optional<QString> encrypted;
    if (encryptionService) {
        const QString claim = jwtClaims(idToken).value(QStringLiteral("private_key")).toString();
        if (!claim.isEmpty())
            encrypted = CryptoUtils::addPaddingToBase64String(claim);
    } else if (result.encryptedVandryKey && !result.encryptedVandryKey->isEmpty()) {
        encrypted = result.encryptedVandryKey;
    }

    std::optional<QString> key;
    std::optional<AsymmetricDecryptFailure> failure;
    if (!encrypted) {
        if (!encryptionService)
            failure = AsymmetricDecryptFailure::error;
    } else if (!companyKeyEmpty) {
        const CryptoUtils::AsymmetricResult opened = CryptoUtils::decryptAsymmetricWithFailure(*encrypted, companyKey);
        key = opened.first;
        failure = opened.second;
        // A key that is itself a ciphertext was not meant for this user.
        if (key && CryptoUtils::isCiphertext(*key)) {
            key.reset();
            failure = AsymmetricDecryptFailure::keyRejected;
        }
    }

    if (key) {
        if (key != storedKey)
            co_await environment_->setSecurePreference(preferenceKey, *key);
        if (modeKnown) {
            // Remembers whether this company key unlocks through the encryption service.
            std::optional<QJsonObject> current = co_await environment_->tokenSet(id);
            if (current && current->value(QStringLiteral("companyKey")).toString() == companyKey &&
                current->value(QStringLiteral("companyKeyUsesEncryptionService")) != QJsonValue(encryptionService)) {
                QJsonObject copy = *current;
                copy.insert(QStringLiteral("companyKeyUsesEncryptionService"), encryptionService);
                co_await environment_->saveTokenSet(id, copy);
            }
        }
        row.hash = environment_->vandryHash(*key);
    } else if (!encrypted && storedPresent) {
        if (!row.hash || row.hash->isEmpty())
            row.hash = environment_->vandryHash(*storedKey);
    } else {
        VandryKeyFailure kind = VandryKeyFailure::forbidden;
        if (companyKeyEmpty)
            kind = VandryKeyFailure::reauth;
        else if (failure == AsymmetricDecryptFailure::error)
            kind = VandryKeyFailure::serverError;
        else if (encryptionService || !modeKnown)
            kind = VandryKeyFailure::reauth;
        else if (result.canUseEmergencyKey.value_or(false))
            kind = VandryKeyFailure::recovery;
        switch (kind) {
        case VandryKeyFailure::serverError:
            result.hasError = true;
            break;
        case VandryKeyFailure::reauth:
            result.reconnectionRequired = true;
            break;
        case VandryKeyFailure::recovery:
            result.recoveryRequired = true;
            break;
        case VandryKeyFailure::forbidden:
            result.forbidReason = 0;
            break;
        }
        co_return result;
    }
    row.isFree = isSolo ? 1 : 0;
    co_await environment_->updateApplication(row);
    co_return result;
}

} // namespace strovane::biz
