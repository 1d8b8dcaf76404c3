#include "services/general/urls/cloud_url_extension.h"

#include "core/helpers/string_helper.h"
#include "net/transport/dio_client_factory.h"

#include <QRegularExpression>
#include <QUrl>

namespace strovane {

namespace {

CloudUrlExtension::Domains& storedDomains() {
    static CloudUrlExtension::Domains domains{StringHelper::defaultVandryDomains().production,
                                              StringHelper::defaultVandryDomains().development};
    return domains;
}

std::function<bool()>& useDevReader() {
    static std::function<bool()> reader;
    return reader;
}

// The last two labels of a host ("a.b.example.cloud" gives "example.cloud").
QString lastTwoLabels(const QString& host) {
    const QStringList labels = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (labels.size() < 2) {
        return {};
    }
    return labels.at(labels.size() - 2) + QLatin1Char('.') + labels.last();
}

} // namespace

void CloudUrlExtension::setDomains(Domains domains) {
    storedDomains() = std::move(domains);
}

CloudUrlExtension::Domains CloudUrlExtension::domains() {
    return storedDomains();
}

void CloudUrlExtension::setUseDevReader(std::function<bool()> reader) {
    useDevReader() = std::move(reader);
}

bool CloudUrlExtension::hasEmptyCloudTenant(const QString& address) {
    const QStringList segments = QUrl(address).path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return !segments.isEmpty() && segments.last() == QStringLiteral("00000000-0000-0000-0000-000000000000");
}

QString CloudUrlExtension::toCloudUrl(const QString& address, std::optional<bool> useStaging) {
    if (address.startsWith(QLatin1String("http://")) || address.startsWith(QLatin1String("https://"))) {
        return address.endsWith(QLatin1Char('/')) ? address.chopped(1) : address;
    }
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z0-9+.-]*:/+"));
    static const QRegularExpression trailing(QStringLiteral("/+$"));
    QString rest = address;
    rest.remove(scheme);
    rest.remove(trailing);
    rest = rest.trimmed();
    if (rest.isEmpty()) {
        return {};
    }
    const Domains d = storedDomains();
    if (rest.contains(d.production) || rest.contains(d.staging)) {
        return QStringLiteral("https://") + rest;
    }
    const bool staging = useStaging ? *useStaging : (useDevReader() && useDevReader()());
    return QStringLiteral("https://") + rest + QLatin1Char('.') + (staging ? d.staging : d.production);
}

bool CloudUrlExtension::isSafeCloudMigrationTargetFrom(const QString& target, const QString& current, bool staging) {
    const QUrl to(toCloudUrl(target, staging));
    const QUrl from(toCloudUrl(current, staging));
    if (to.scheme() != QLatin1String("https") || !to.userInfo().isEmpty() || to.host().isEmpty() ||
        from.host().isEmpty()) {
        return false;
    }
    const Domains d = storedDomains();
    const QString currentDomain = lastTwoLabels(from.host().toLower());
    if (currentDomain == d.production || currentDomain == d.staging) {
        return lastTwoLabels(to.host().toLower()) == currentDomain;
    }
    return to.host().compare(from.host(), Qt::CaseInsensitive) == 0 && to.port(443) == from.port(443);
}

void CloudUrlExtension::install() {
    DioClientFactory::setCloudUrlRule([](const QString& url) { return toCloudUrl(url); });
}

} // namespace strovane
