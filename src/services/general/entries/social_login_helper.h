#pragma once

// Social sign-in providers of credential entries: the drop-down list with each provider's icon, and the
// provider recognised from a web address.

#include "model/business/decrypted_entry.h"
#include "model/connection/generated/enums/social_login_provider.h"

#include <QList>
#include <QString>

#include <optional>

namespace strovane {

// A glyph of the application's icon font or of the brand icon font.
struct SocialLoginIcon {
    enum class Font { icons, brands };
    Font font = Font::icons;
    char32_t codepoint = 0;
    friend bool operator==(const SocialLoginIcon&, const SocialLoginIcon&) = default;
};

struct SocialLoginDropdownItem {
    QString label;
    // The provider's position, as decimal text.
    QString value;
    SocialLoginIcon icon;
};

class SocialLoginHelper {
public:
    SocialLoginHelper() = delete;

    static QList<SocialLoginDropdownItem> getProviderDropdownItems();
    static std::optional<SocialLoginIcon> getProviderIcon(cm::SocialLoginProvider provider);
    static std::optional<cm::SocialLoginProvider> detectProviderFromUrl(const std::optional<QString>& address);
    // A domain matches itself and its sub-domains; a stem ("name.") the name under any top-level domain.
    static bool urlMatchesDomain(const QString& address, const QString& pattern);
    static QList<biz::DecryptedEntry> filterWebsitesByProvider(const QList<biz::DecryptedEntry>& entries);
};

} // namespace strovane
