#include "services/general/entries/social_login_helper.h"

#include "model/connection/generated/all_records.h"

#include <QUrl>

namespace strovane {

namespace {

using cm::SocialLoginProvider;
using Font = SocialLoginIcon::Font;

struct ProviderDomains {
    SocialLoginProvider provider;
    QStringList patterns;
};

// Tried in this order, each provider's patterns in theirs.
const QList<ProviderDomains>& domainTable() {
    static const QList<ProviderDomains> table = {
        {SocialLoginProvider::Google, {"google.", "goo.gl", "youtube.com", "youtu.be"}},
        {SocialLoginProvider::Facebook,
         {"facebook.com", "fb.com", "fb.me", "messenger.com", "instagram.com", "whatsapp.com"}},
        {SocialLoginProvider::Microsoft,
         {"microsoft.com", "live.com", "outlook.com", "office.com", "azure.com", "windows.com"}},
        {SocialLoginProvider::Apple, {"apple.com", "icloud.com", "me.com"}},
        {SocialLoginProvider::Amazon, {"amazon.", "aws.amazon.com", "amazonaws.com"}},
        {SocialLoginProvider::GitHub, {"github.com", "githubusercontent.com"}},
        {SocialLoginProvider::Twitter, {"twitter.com", "x.com", "t.co"}},
        {SocialLoginProvider::Discord, {"discord.com", "discord.gg", "discordapp.com"}},
        {SocialLoginProvider::Slack, {"slack.com", "slack-edge.com"}},
    };
    return table;
}

QString hostOf(const QString& address) {
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        url = QUrl(QStringLiteral("https://") + address, QUrl::StrictMode);
    if (!url.isValid())
        return QString();
    return url.host().toLower();
}

} // namespace

QList<SocialLoginDropdownItem> SocialLoginHelper::getProviderDropdownItems() {
    return {
        {"Amazon", "5", {Font::icons, 0xE914}},     {"Apple", "4", {Font::icons, 0xE916}},
        {"Discord", "8", {Font::brands, 0xF392}},   {"Facebook", "2", {Font::icons, 0xE9DA}},
        {"GitHub", "6", {Font::icons, 0xEDB8}},     {"Google", "1", {Font::brands, 0xF1A0}},
        {"Microsoft", "3", {Font::brands, 0xF3CA}}, {"Slack", "9", {Font::icons, 0xEDEA}},
        {"Twitter", "7", {Font::icons, 0xEAF5}},
    };
}

std::optional<SocialLoginIcon> SocialLoginHelper::getProviderIcon(cm::SocialLoginProvider provider) {
    const QString value = QString::number(cm::codeOf(provider));
    for (const SocialLoginDropdownItem& item : getProviderDropdownItems()) {
        if (item.value == value)
            return item.icon;
    }
    return std::nullopt;
}

bool SocialLoginHelper::urlMatchesDomain(const QString& address, const QString& pattern) {
    const QString host = hostOf(address);
    if (host.isEmpty())
        return false;
    const QString p = pattern.toLower();
    if (p.endsWith(u'.')) {
        const QString name = p.chopped(1);
        return host == name || host.startsWith(p) || host.contains(u'.' + name + u'.') || host.endsWith(u'.' + name);
    }
    return host == p || host.endsWith(u'.' + p);
}

std::optional<cm::SocialLoginProvider> SocialLoginHelper::detectProviderFromUrl(const std::optional<QString>& address) {
    if (!address || address->isEmpty())
        return std::nullopt;
    for (const ProviderDomains& row : domainTable()) {
        for (const QString& pattern : row.patterns) {
            if (urlMatchesDomain(*address, pattern))
                return row.provider;
        }
    }
    return std::nullopt;
}

QList<biz::DecryptedEntry> SocialLoginHelper::filterWebsitesByProvider(const QList<biz::DecryptedEntry>& entries) {
    QList<biz::DecryptedEntry> out;
    for (const biz::DecryptedEntry& e : entries) {
        if (!e.connection || e.connection->connectionType() != cm::ConnectionType::WebBrowser)
            continue;
        const std::optional<QString> url = e.connection->url() ? e.connection->url() : e.connection->webBrowserUrl();
        if (url && !url->isEmpty() && detectProviderFromUrl(url))
            out.append(e);
    }
    return out;
}

} // namespace strovane
