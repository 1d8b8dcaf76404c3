#include "state/general/form_and_lock_notifiers.h"

#include "core/session/desktop_screen_lock_service.h"

namespace strovane {

const rx::StateProvider<SendPageName> quorlenSendSelectedViewProvider{QStringLiteral("quorlenSendSelectedViewProvider"),
                                                                      rx::AutoDispose, SendPageName::main};

const rx::NotifierProvider<FormButtonsNotifier> formButtonsNotifierProvider{
    QStringLiteral("formButtonsNotifierProvider"), rx::AutoDispose};

const rx::Provider<DesktopScreenLockService*> desktopScreenLockServiceProvider{
    QStringLiteral("desktopScreenLockServiceProvider"), rx::KeepAlive, [](rx::Ref&) {
        return &DesktopScreenLockService::instance();
    }};

const rx::NotifierProvider<DesktopScreenLocked> desktopScreenLockedProvider{
    QStringLiteral("desktopScreenLockedProvider"), rx::AutoDispose};

QList<FormButtonState> FormButtonsNotifier::buttonsForView(SendPageName page) {
    const auto button = [](const char* label) {
        return FormButtonState{QString::fromLatin1(label), [] {}, false};
    };
    switch (page) {
    case SendPageName::sendInApp:
        return {button("lblSend")};
    case SendPageName::sendByEmail:
        return {button("lblSubmit")};
    case SendPageName::createShareableLink:
        return {button("lblCreateLink")};
    case SendPageName::main:
    case SendPageName::createdLink:
        break;
    }
    return {};
}

QList<FormButtonState> FormButtonsNotifier::build() {
    ref().listen(quorlenSendSelectedViewProvider,
                 [this](const SendPageName*, const SendPageName& page) { setState(buttonsForView(page)); });
    return buttonsForView(ref().watch(quorlenSendSelectedViewProvider));
}

void FormButtonsNotifier::updateFormButton(const QString& label, bool isEnabled, std::function<void()> onPressed) {
    QList<FormButtonState> buttons = state();
    for (FormButtonState& button : buttons) {
        if (button.label != label)
            continue;
        button.isEnabled = isEnabled;
        if (onPressed)
            button.onPressed = std::move(onPressed);
        setState(std::move(buttons));
        return;
    }
}

DesktopScreenLocked::~DesktopScreenLocked() {
    QObject::disconnect(subscription_);
}

bool DesktopScreenLocked::build() {
    DesktopScreenLockService* service = ref().watch(desktopScreenLockServiceProvider);
    service->initialize();
    QObject::disconnect(subscription_);
    subscription_ = QObject::connect(service, &DesktopScreenLockService::stateChanged, this, [this](bool locked) {
        if (state() != locked)
            setState(locked);
    });
    ref().onDispose([this] { QObject::disconnect(subscription_); });
    return service->locked() || service->sleeping();
}

} // namespace strovane
