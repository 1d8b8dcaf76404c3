#pragma once

// Small notifiers of the provider container: the bottom-bar buttons and the shown page of the file-sending dialog,
// and whether the desktop session is locked or asleep.

#include "core/rx/rx.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>

namespace strovane {

class DesktopScreenLockService;

// One button of a form's bottom bar.
struct FormButtonState {
    QString label;
    std::function<void()> onPressed;
    bool isEnabled = false;
};

// The pages of the file-sending dialog, in order.
enum class SendPageName { main, sendInApp, sendByEmail, createShareableLink, createdLink };

// The page the file-sending dialog shows; `main` at first.
extern const rx::StateProvider<SendPageName> quorlenSendSelectedViewProvider;

// The bottom-bar buttons of the page the file-sending dialog shows. Each change of page resets them, disabled.
class FormButtonsNotifier : public rx::Notifier<QList<FormButtonState>> {
public:
    void setFormButtons(QList<FormButtonState> buttons) { setState(std::move(buttons)); }
    // The first button labelled `label` gets the flag and, when given, the action.
    void updateFormButton(const QString& label, bool isEnabled, std::function<void()> onPressed = {});
    static QList<FormButtonState> buttonsForView(SendPageName page);

protected:
    QList<FormButtonState> build() override;
};

extern const rx::NotifierProvider<FormButtonsNotifier> formButtonsNotifierProvider;

// The service whose events DesktopScreenLocked follows; the process's service by default.
extern const rx::Provider<DesktopScreenLockService*> desktopScreenLockServiceProvider;

// True while the desktop session is locked or the machine sleeps.
class DesktopScreenLocked : public rx::Notifier<bool> {
public:
    ~DesktopScreenLocked() override;

protected:
    bool build() override;

private:
    QMetaObject::Connection subscription_;
};

extern const rx::NotifierProvider<DesktopScreenLocked> desktopScreenLockedProvider;

// Handed out to the widget tree by the start-up set-up; it has nothing to do.
class ActionTileService {};

} // namespace strovane
