// Organisation set-up and emergency recovery.

#include "services/business/setup_service.h"

#include "core/crypto/vandry_crypto_service.h"
#include "core/i18n/translate.h"
#include "core/json/json_writer.h"
#include "core/log/log_helper.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace strovane::biz {

OpheltService::OpheltService(std::function<QString()> identityAddress,
                             std::function<QCoro::Task<std::optional<QString>>()> accessToken,
                             std::function<QString()> programVersion)
    : identityAddress_(std::move(identityAddress)), accessToken_(std::move(accessToken)),
      programVersion_(std::move(programVersion)) {}

QCoro::Task<std::optional<OpheltUserProvisionResponse>> OpheltService::getUserPublicKey(QString userName) {
    std::optional<QString> token;
    if (accessToken_)
        token = co_await accessToken_();
    if (!token || token->isEmpty())
        throw std::runtime_error("No access token for the identity service");
    QString origin = identityAddress_ ? identityAddress_() : QString();
    if (!origin.startsWith(QLatin1String("https://")) && !origin.startsWith(QLatin1String("http://")))
        origin = QStringLiteral("https://") + origin;
    // A user name may hold "+" or "&": encoded as data, never as query syntax.
    const QString address = origin + QStringLiteral("/api/v1/users/pubkey?username=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(userName));
    HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token},
                        {QStringLiteral("vandry-platform"), QStringLiteral("20")},
                        {QStringLiteral("vandry-platform-version"), programVersion_ ? programVersion_() : QString()}};
    BusinessRequests plain;
    const ResponseRecord response = co_await plain.getWithoutBaseUrl(address, headers);
    if (response.statusCode != 200) {
        if (response.statusCode != 401)
            LogHelper::writeInLog(QStringLiteral("Error handleHttpResponse(). Code: ") +
                                  QString::number(response.statusCode) + QStringLiteral(" - message: ") +
                                  response.body());
        co_return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(response.bodyBytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("The identity service's answer is not JSON");
    if (!document.isObject())
        co_return std::nullopt;
    co_return OpheltUserProvisionResponse::fromJson(document.object());
}

SetupService::SetupService(std::shared_ptr<OpheltService> ophelt, std::shared_ptr<EmergencyKeyService> emergencyKeys)
    : ophelt_(std::move(ophelt)), emergencyKeys_(std::move(emergencyKeys)) {}

namespace {
std::optional<AuthenticatedUser> readUser(const ResponseRecord& response) {
    const QJsonDocument document = QJsonDocument::fromJson(response.bodyBytes);
    if (!document.isObject())
        return std::nullopt;
    try {
        return AuthenticatedUser::fromJson(document.object());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
} // namespace

QCoro::Task<std::optional<AuthenticatedUser>> SetupService::postSetup(SetupRequest request) {
    const ResponseRecord response =
        co_await post(QString::fromLatin1(kBasePath), createHttpRequestHeader(), request.toJsonText());
    if (response.statusCode != 200)
        co_return std::nullopt;
    co_return readUser(response);
}

QCoro::Task<std::optional<AuthenticatedUser>> SetupService::postEmergencyReset(QString encryptedVandryKey) {
    JsonWriter writer;
    writer.value(encryptedVandryKey);
    const QByteArray text = writer.take();
    const ResponseRecord response = co_await post(QString::fromLatin1(kBasePath) + QStringLiteral("/emergency-reset"),
                                                  createHttpRequestHeader(), text);
    if (response.statusCode != 200) {
        LogHelper::writeInLog(QStringLiteral("emergency-reset failed: HTTP ") + QString::number(response.statusCode));
        co_return std::nullopt;
    }
    co_return readUser(response);
}

QCoro::Task<bool> SetupService::checkAndPerformSetupIfRequired(std::optional<QString> userName,
                                                               AuthenticationResult result) {
    if (result.forbidReason != 3)
        co_return true;
    std::optional<OpheltUserProvisionResponse> publicKey;
    if (userName && ophelt_)
        publicKey = co_await ophelt_->getUserPublicKey(*userName);
    if (!publicKey || !publicKey->pubKey)
        co_return false;
    VandryCryptoService crypto;
    SetupVandry keys = crypto.setupVandry(*publicKey->pubKey);
    SetupRequest request;
    request.defaultVaultName = Translate(QStringLiteral("lblDefaultRepository"));
    request.encryptedEmergencyKey = keys.emergency.encryptedVandryKey;
    request.encryptedVandryKey = keys.encryptedVandryKey;
    const std::optional<AuthenticatedUser> user = co_await postSetup(request);
    if (!user) {
        keys.emergency.emergencyKey.fill(QLatin1Char('\0'));
        co_return false;
    }
    if (emergencyKeys_) {
        // The clear emergency key stays on this computer: sent beside the encrypted organisation
        // key it would let the service open that key.
        EmergencyKey temporary;
        temporary.encryptedEmergencyKey = keys.emergency.encryptedVandryKey;
        temporary.isTemporary = true;
        co_await emergencyKeys_->generateNewEmergencyKey(temporary, false);
    }
    keys.emergency.emergencyKey.fill(QLatin1Char('\0'));
    co_return true;
}

VandryRecoveryService::VandryRecoveryService(std::shared_ptr<EmergencyKeyService> emergencyKeys,
                                             std::shared_ptr<OpheltService> ophelt, std::shared_ptr<SetupService> setup,
                                             std::shared_ptr<RecoveredKeyStore> store)
    : emergencyKeys_(std::move(emergencyKeys)), ophelt_(std::move(ophelt)), setup_(std::move(setup)),
      store_(std::move(store)) {}

QCoro::Task<VandryRecoveryResult> VandryRecoveryService::recoverWithRecoveryKey(QString typed) {
    try {
        std::optional<RecoveredKeyStore::DataSource> dataSource;
        if (store_)
            dataSource = co_await store_->selectedDataSource();
        const std::optional<QList<EmergencyKey>> keys = co_await emergencyKeys_->getAllEmergencyKeys();
        if (!keys)
            co_return VandryRecoveryResult::serverError;
        static const QRegularExpression notBase64(QStringLiteral("[^A-Za-z0-9+/=]"));
        QString key = EmergencyKeyService::extractRecoveryKey(typed).value_or(QString());
        if (key.isEmpty())
            key = QString(typed).remove(notBase64);
        std::optional<QString> matching;
        for (qsizetype i = keys->size() - 1; i >= 0; --i) {
            const std::optional<QString>& encrypted = keys->at(i).encryptedEmergencyKey;
            if (!encrypted)
                continue;
            if (EmergencyKeyService::testEmergencyKeyForReset(*encrypted, key)) {
                matching = encrypted;
                break;
            }
        }
        if (!matching)
            co_return VandryRecoveryResult::invalidRecoveryKey;
        std::optional<OpheltUserProvisionResponse> publicKey;
        if (ophelt_)
            publicKey = co_await ophelt_->getUserPublicKey(dataSource ? dataSource->userName : QString());
        if (!publicKey || !publicKey->pubKey)
            co_return VandryRecoveryResult::profileNotFound;
        VandryCryptoService crypto;
        std::optional<RecoveredVandryKey> recovered = crypto.recoverVandryKey(key, *matching, *publicKey->pubKey);
        if (!recovered || recovered->vandryKeyBytes.size() != 32)
            co_return VandryRecoveryResult::invalidRecoveryKey;
        const QString organisationKey = QString::fromLatin1(recovered->vandryKeyBytes.toBase64());
        recovered->vandryKeyBytes.fill('\0');
        if (store_)
            co_await store_->storeOrganisationKey(dataSource, organisationKey);
        const std::optional<AuthenticatedUser> user =
            co_await setup_->postEmergencyReset(recovered->newEncryptedVandryKeyBase64);
        co_return user ? VandryRecoveryResult::success : VandryRecoveryResult::serverError;
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Vandry recovery failed: ") + QString::fromUtf8(e.what()));
        co_return VandryRecoveryResult::serverError;
    }
}

} // namespace strovane::biz
