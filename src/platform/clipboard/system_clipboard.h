#pragma once

#include <QString>

namespace strovane {

// The desktop clipboard. A sensitive copy asks clipboard managers to keep it out of their
// history: it carries "x-kde-passwordManagerHint" = "secret", which Klipper and CopyQ honour
// (GTK managers may ignore it).
class SystemClipboard {
public:
    virtual ~SystemClipboard() = default;

    virtual void setText(const QString& text, bool sensitive) = 0;
    // The user name into the primary selection (where the platform has one; X11 does, most
    // Wayland compositors through their own protocol) and the password onto the clipboard as a
    // sensitive copy.
    virtual void setCombined(const QString& userName, const QString& password) = 0;
    virtual bool supportsSelection() const = 0;
    // Empties the clipboard. A Wayland compositor may refuse this from a window without focus;
    // the empty text put in its place then stays until the next copy.
    virtual bool clear() = 0;
    virtual QString text() const = 0;

    // The clipboard of the running QGuiApplication.
    static SystemClipboard& qt();
};

} // namespace strovane
