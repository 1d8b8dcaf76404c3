#pragma once

#include <QDBusVariant>
#include <QObject>

#include <optional>

namespace strovane {

// Whether the desktop asks for a dark appearance: the desktop portal's colour scheme when a portal
// answers, else the lightness of the application palette's window colour. Tests set the answer.
class PlatformBrightness : public QObject {
    Q_OBJECT

public:
    static PlatformBrightness& instance();

    bool isDark() const;
    // Replaces what the desktop says (tests, or a shell that knows better); nothing restores it.
    void setOverride(std::optional<bool> dark);

signals:
    // The answer of isDark() may have changed.
    void changed();

private:
    PlatformBrightness();
    void readPortal();
    Q_SLOT void onPortalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

    std::optional<bool> override_;
    std::optional<bool> portal_;
    // The palette as the platform gave it, read before the program applies a theme of its own.
    bool paletteDark_ = false;
};

} // namespace strovane
