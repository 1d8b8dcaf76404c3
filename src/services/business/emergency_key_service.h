#pragma once

// The organisation's emergency keys: the second key that the organisation key is encrypted with,
// kept by the user in the emergency kit.

#include "model/business/generated/emergency_key.h"
#include "net/transport/business_requests.h"
#include "services/business/organisation_key.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace strovane::biz {

// The kit document and its saving. Supplied by the document helpers and the desktop shell.
class EmergencyKitDocument {
public:
    virtual ~EmergencyKitDocument() = default;
    struct Built {
        QString fileName;
        QByteArray bytes;
    };
    virtual QCoro::Task<Built> build(QString organisationUrl, QString email, QString key, QString version) = 0;
    // Asks where to save the PDF; the chosen path, or none when cancelled or failed.
    virtual QCoro::Task<std::optional<QString>> save(QByteArray pdf, QString fileName) = 0;
};

struct GeneratedEmergencyKey {
    QString clearKey;
    QString version;
};

class EmergencyKeyService : public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/emergency-key";

    explicit EmergencyKeyService(OrganisationKeyReader organisationKey,
                                 std::shared_ptr<EmergencyKitDocument> kit = nullptr);

    QCoro::Task<std::optional<QList<EmergencyKey>>> getAllEmergencyKeys();
    // The newest key that is not temporary. Versions are numbers: "10" is newer than "9".
    static std::optional<EmergencyKey> resolveCurrentKey(const QList<EmergencyKey>& keys);
    // Makes a new key, stores the organisation key encrypted with it and answers the clear key
    // and its version. Nothing is sent without an organisation key.
    QCoro::Task<std::optional<GeneratedEmergencyKey>> generateKey(bool disableOlder);
    QCoro::Task<std::optional<QString>> generateNewEmergencyKey(EmergencyKey key, bool disableOlder);
    // Whether the typed key opens the encrypted key to this organisation's key.
    QCoro::Task<bool> testEmergencyKey(QString encryptedKey, QString key);
    // Whether the typed key opens the encrypted key to some 32-byte key.
    static bool testEmergencyKeyForReset(const QString& encryptedKey, const QString& key);
    static std::optional<QString> extractRecoveryKey(const QString& text);
    QCoro::Task<void> recordDownload(QString version, std::optional<QString> filePath);

    QCoro::Task<EmergencyKitDocument::Built> buildPdf(QString organisationUrl, QString key, QString email,
                                                      QString version);
    QCoro::Task<std::optional<QString>> saveToFile(QByteArray pdf, QString fileName);

private:
    OrganisationKeyReader organisationKey_;
    std::shared_ptr<EmergencyKitDocument> kit_;
};

} // namespace strovane::biz
