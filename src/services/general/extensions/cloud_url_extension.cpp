#include "services/general/extensions/cloud_url_extension.h"

#include "net/transport/dio_client_factory.h"

#include <QRegularExpression>
#include <QUrl>

namespace strovane {

namespace {

CloudDomains& domainSetting() {
    static CloudDomains domains;
    return domains;
}

std::function<bool()>& useDevSetting() {
    static std::function<bool()> useDev;
    return useDev;
}

QStringList knownDomains() {
    const CloudDomains& d = domainSetting();
    return {d.production, d.staging, d.corporate};
}

int portOf(const QUrl& url) {
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

void CloudUrlExtension::configure(CloudDomains domains, std::function<bool()> useDev) {
    domainSetting() = std::move(domains);
    useDevSetting() = std::move(useDev);
}

const CloudDomains& CloudUrlExtension::domains() {
    return domainSetting();
}

void CloudUrlExtension::installAsClientRule() {
    DioClientFactory::setCloudUrlRule([](const QString& url) { return toCloudUrl(url); });
}

QString CloudUrlExtension::toCloudUrl(const QString& text, std::optional<bool> useStaging) {
    static const QRegularExpression fullScheme(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression damagedScheme(QStringLiteral("^https?:?/+"),
                                                  QRegularExpression::CaseInsensitiveOption);
    if (fullScheme.match(text).hasMatch())
        return text.endsWith(u'/') ? text.chopped(1) : text;
    QString rest = text.trimmed();
    rest.remove(damagedScheme);
    while (rest.endsWith(u'/'))
        rest.chop(1);
    rest = rest.trimmed();
    if (rest.isEmpty())
        return QString();
    for (const QString& domain : knownDomains()) {
        if (rest.contains(u'.' + domain, Qt::CaseInsensitive))
            return QStringLiteral("https://") + rest;
    }
    const bool staging = useStaging ? *useStaging : (useDevSetting() && useDevSetting()());
    return QStringLiteral("https://") + rest + u'.' + (staging ? domainSetting().staging : domainSetting().production);
}

QString CloudUrlExtension::apexDomain(const QString& host) {
    const QStringList labels = host.split(u'.');
    if (labels.size() < 2)
        return host;
    return labels.at(labels.size() - 2) + u'.' + labels.last();
}

bool CloudUrlExtension::isSafeCloudMigrationTargetFrom(const QString& candidate, const QString& current,
                                                       std::optional<bool> useStaging) {
    const QUrl to(toCloudUrl(candidate, useStaging), QUrl::StrictMode);
    const QUrl from(toCloudUrl(current, useStaging), QUrl::StrictMode);
    if (!to.isValid() || !from.isValid() || to.isEmpty() || from.isEmpty())
        return false;
    if (to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || !to.userInfo().isEmpty())
        return false;
    const QString toHost = to.host().toLower();
    const QString fromHost = from.host().toLower();
    if (toHost.isEmpty() || fromHost.isEmpty())
        return false;
    const QStringList known = knownDomains();
    const QString fromApex = apexDomain(fromHost);
    if (known.contains(fromApex, Qt::CaseInsensitive)) {
        const QString toApex = apexDomain(toHost);
        return known.contains(toApex, Qt::CaseInsensitive) && toApex == fromApex;
    }
    return toHost == fromHost && portOf(to) == portOf(from);
}

bool CloudUrlExtension::hasEmptyCloudTenant(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    return !segments.isEmpty() && segments.last() == QLatin1String("00000000-0000-0000-0000-000000000000");
}

} // namespace strovane
