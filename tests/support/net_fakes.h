#pragma once

// Fakes of the services the net layer is wired to (header only, so any layer's tests can use them).
// QCoro 0.8 moves from an lvalue given to co_return: return copies of members, never the members.

#include "core/log/log_helper.h"
#include "net/http/http_types.h"
#include "net/net_services.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <map>

namespace strovane::test {

// A JWT whose payload holds the given `exp` (seconds since the epoch); the signature is junk.
inline QString makeJwt(qint64 exp, const QString& subject = QStringLiteral("user")) {
    auto b64 = [](const QByteArray& b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray header = b64(R"({"alg":"none","typ":"JWT"})");
    const QByteArray payload =
        b64(QJsonDocument(QJsonObject{{"exp", exp}, {"sub", subject}}).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(header + '.' + payload + ".c2ln");
}

class MemoryTokenStore : public TokenStore {
public:
    QCoro::Task<std::optional<QJsonObject>> getTokens(QString key) override {
        ++reads;
        auto it = sets.find(key);
        if (it == sets.end()) {
            co_return std::nullopt;
        }
        co_return QJsonObject(*it);
    }
    QCoro::Task<void> saveTokens(QString key, QJsonObject tokens) override {
        ++saves;
        sets.insert(key, tokens);
        co_return;
    }
    std::optional<QDateTime> getTokenExpiration(const QString& token) override {
        const QList<QString> parts = token.split(QLatin1Char('.'));
        if (parts.size() != 3) {
            return std::nullopt;
        }
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding));
        const QJsonValue exp = doc.object().value(QStringLiteral("exp"));
        if (!exp.isDouble()) {
            return std::nullopt;
        }
        return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(exp.toDouble()), Qt::UTC);
    }

    QHash<QString, QJsonObject> sets;
    int reads = 0;
    int saves = 0;
};

class FakeApplications : public ApplicationDirectory {
public:
    QCoro::Task<std::optional<ZorvApplicationInfo>> getZorvApplication(std::optional<QString> id) override {
        for (const auto& app : servers) {
            if (!id || app.id == id) {
                co_return app;
            }
        }
        co_return servers.isEmpty() ? std::nullopt : std::optional(ZorvApplicationInfo(servers.first()));
    }
    QCoro::Task<QList<ZorvApplicationInfo>> getAllZorvApplications() override {
        ++allServerReads;
        co_return QList<ZorvApplicationInfo>(servers);
    }
    QCoro::Task<std::optional<BusinessApplicationInfo>> getBusinessApplication(std::optional<QString> id) override {
        const std::optional<QString> wanted = id ? id : (selected ? std::optional(selected->id) : std::nullopt);
        for (const auto& app : clouds) {
            if (wanted && app.id == wanted) {
                co_return app;
            }
        }
        co_return std::nullopt;
    }
    QCoro::Task<QList<BusinessApplicationInfo>> getAllBusinessApplications() override {
        co_return QList<BusinessApplicationInfo>(clouds);
    }
    QCoro::Task<std::optional<QuorlenAccountInfo>> getQuorlenAccountById(QString id) override {
        for (const auto& a : accounts) {
            if (a.id == id) {
                co_return a;
            }
        }
        co_return std::nullopt;
    }
    QCoro::Task<void> setQuorlenAccountLastAuthenticated(QString id, QString isoTime) override {
        lastAuthenticated.insert(id, isoTime);
        co_return;
    }
    QCoro::Task<std::optional<SelectedApplicationContextInfo>> getSelectedApplicationContext() override {
        co_return std::optional<SelectedApplicationContextInfo>(selected);
    }

    QList<ZorvApplicationInfo> servers;
    int allServerReads = 0;
    QList<BusinessApplicationInfo> clouds;
    QList<QuorlenAccountInfo> accounts;
    std::optional<SelectedApplicationContextInfo> selected;
    QHash<QString, QString> lastAuthenticated;
};

class FakeShell : public ShellBridge {
public:
    std::optional<QString> currentDesktopApplicationId() override { return desktopAppId; }
    void setDisconnected(bool value) override { disconnected.append(value); }
    bool isOffline() override { return offline; }
    std::optional<BusinessApplicationInfo> currentMobileCloudApplication() override { return mobileApp; }
    QCoro::Task<void> loadCloudView(std::optional<int> reason) override {
        loads.append(reason.value_or(-1));
        co_return;
    }
    QCoro::Task<void> setSecurePreference(QString key, QString value) override {
        securePreferences.insert(key, value);
        co_return;
    }
    QCoro::Task<CloudStatusReport> checkCloudStatus() override { co_return CloudStatusReport(status); }

    std::optional<QString> desktopAppId;
    QList<bool> disconnected;
    bool offline = false;
    std::optional<BusinessApplicationInfo> mobileApp;
    QList<int> loads;
    QHash<QString, QString> securePreferences;
    CloudStatusReport status;
};

class MemoryCertificateTrust : public CertificateTrust {
public:
    bool isTrusted(const QString& host, const QSslCertificate& c) override { return trusted.value(host).contains(c); }
    void storePending(const QString& host, const QSslCertificate& c) override { pending.insert(host, c); }
    std::optional<QSslCertificate> consumePending(const QString& host) override {
        if (!pending.contains(host)) {
            return std::nullopt;
        }
        return pending.take(host);
    }
    QCoro::Task<void> trustAndRemember(QString host, QSslCertificate c) override {
        trusted[host].append(c);
        co_return;
    }
    QHash<QString, QList<QSslCertificate>> trusted;
    QHash<QString, QSslCertificate> pending;
};

class ScriptedTrustPrompt : public CertificateTrustPrompt {
public:
    bool canPrompt() const override { return available; }
    QCoro::Task<bool> ask(QString host, QSslCertificate) override {
        asked.append(host);
        co_return answer;
    }
    bool available = true;
    bool answer = true;
    QStringList asked;
};

// Points the log at a temporary folder for one test and reads it back.
class LogCapture {
public:
    LogCapture() { LogHelper::setDirectoryForTesting(dir_.path()); }
    ~LogCapture() { LogHelper::setDirectoryForTesting(QString()); }
    QString text() const {
        QFile f(LogHelper::getLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int count(const QString& needle) const { return static_cast<int>(text().count(needle)); }

private:
    QTemporaryDir dir_;
};

} // namespace strovane::test
