#include "services/zorv/zorv_version_gate.h"

#include "services/zorv/zorv_request.h"

#include <QStringList>

namespace strovane::zorv {

QString minimumServerVersion(ZorvFeature feature) {
    switch (feature) {
    case ZorvFeature::addEdit:
    case ZorvFeature::offline:
        return QStringLiteral("2023.2.9.0");
    case ZorvFeature::notifications:
        return QStringLiteral("2025.2.0.16348");
    case ZorvFeature::deleteSealedEntry:
        return QStringLiteral("2025.2.0.2");
    case ZorvFeature::sendWithFile:
    case ZorvFeature::sendAttachment:
        return QStringLiteral("2025.3.0.0");
    case ZorvFeature::convertLegacyWebsite:
        return QStringLiteral("2026.2.3.0");
    }
    return {};
}

QString toString(ZorvFeature feature) {
    switch (feature) {
    case ZorvFeature::addEdit:
        return QStringLiteral("ZorvFeature.addEdit");
    case ZorvFeature::offline:
        return QStringLiteral("ZorvFeature.offline");
    case ZorvFeature::notifications:
        return QStringLiteral("ZorvFeature.notifications");
    case ZorvFeature::deleteSealedEntry:
        return QStringLiteral("ZorvFeature.deleteSealedEntry");
    case ZorvFeature::sendWithFile:
        return QStringLiteral("ZorvFeature.sendWithFile");
    case ZorvFeature::sendAttachment:
        return QStringLiteral("ZorvFeature.sendAttachment");
    case ZorvFeature::convertLegacyWebsite:
        return QStringLiteral("ZorvFeature.convertLegacyWebsite");
    }
    return {};
}

bool ZorvVersionGate::serverAtLeast(const std::optional<QString>& serverVersion, const QString& required,
                                    bool unknownIsSupported) {
    if (!serverVersion || serverVersion->isEmpty()) {
        return unknownIsSupported;
    }
    const QStringList have = serverVersion->split(QLatin1Char('.'));
    const QStringList want = required.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < want.size(); ++i) {
        const qint64 h = i < have.size() ? have.at(i).toLongLong() : 0; // 0 when it does not parse
        const qint64 w = want.at(i).toLongLong();
        if (h != w) {
            return h > w;
        }
    }
    return true;
}

bool ZorvVersionGate::isApplicationAtLeastVersion(const std::optional<appdb::ZorvApplication>& app,
                                                  const QString& required) {
    return serverAtLeast(app ? app->serverVersion : std::nullopt, required);
}

bool ZorvVersionGate::isApplicationAtLeastStrict(const appdb::ZorvApplication& app) {
    return serverAtLeast(app.serverVersion, QString::fromLatin1(kStrictVersion), false);
}

bool ZorvVersionGate::adminBypassesStrovaneGate(bool isAdministrator,
                                                const std::optional<appdb::ZorvApplication>& app) {
    return isAdministrator && !isApplicationAtLeastVersion(app, QString::fromLatin1(kAdministrativeVersion));
}

QCoro::Task<bool> ZorvVersionGate::isServerAtLeast(ZorvFeature feature,
                                                   std::optional<appdb::ZorvApplication> application) {
    const QString required = minimumServerVersion(feature);
    const bool result = co_await isServerAtLeastVersion(required, std::move(application));
    co_return result;
}

QCoro::Task<bool> ZorvVersionGate::isServerAtLeastVersion(QString required,
                                                          std::optional<appdb::ZorvApplication> application) {
    if (!application) {
        const std::optional<QString> current;
        application = co_await ZorvServiceEnvironment::current().getZorvApplication(current);
    }
    co_return isApplicationAtLeastVersion(application, required);
}

QSet<QString> ZorvVersionGate::pollingIds(const QList<appdb::ZorvApplication>& apps) {
    QSet<QString> ids;
    const QString required = minimumServerVersion(ZorvFeature::notifications);
    for (const appdb::ZorvApplication& app : apps) {
        if (app.id && isApplicationAtLeastVersion(app, required)) {
            ids.insert(*app.id);
        }
    }
    return ids;
}

} // namespace strovane::zorv
