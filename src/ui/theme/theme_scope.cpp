#include "ui/theme/theme_scope.h"

#include "core/theme/w_colors.h"
#include "ui/theme/theme_providers.h"

#include <QWidget>

#include <stdexcept>

namespace strovane {
namespace {

const char* const kScopeName = "strovane_theme_scope";

ThemeScope* findOn(const QWidget* widget) {
    return widget->findChild<ThemeScope*>(QString::fromLatin1(kScopeName), Qt::FindDirectChildrenOnly);
}

} // namespace

ThemeScope::ThemeScope(QWidget* root, AppThemeData data) : QObject(root), data_(std::move(data)) {
    setObjectName(QString::fromLatin1(kScopeName));
}

ThemeScope* ThemeScope::install(QWidget* root, AppThemeData data) {
    ThemeScope* scope = findOn(root);
    if (!scope) {
        scope = new ThemeScope(root, std::move(data));
        scope->apply();
    } else {
        scope->setData(std::move(data));
    }
    return scope;
}

const ThemeScope* ThemeScope::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const ThemeScope* scope = findOn(w))
            return scope;
    }
    return nullptr;
}

QWidget* ThemeScope::root() const {
    return static_cast<QWidget*>(parent());
}

void ThemeScope::setData(AppThemeData data) {
    if (data == data_)
        return;
    data_ = std::move(data);
    apply();
    emit changed();
}

void ThemeScope::apply() {
    QWidget* w = root();
    w->setPalette(data_.palette());
    w->update();
    for (QWidget* child : w->findChildren<QWidget*>())
        child->update();
}

const AppThemeData& themeDataOf(const QWidget* widget) {
    const ThemeScope* scope = ThemeScope::of(widget);
    if (!scope)
        throw std::logic_error("No theme above this widget");
    return scope->data();
}

const AppTheme& appTheme(const QWidget* widget) {
    return themeDataOf(widget).appTheme;
}

const WTextStyleExt& wTextStyleExtOf(const QWidget* widget) {
    return themeDataOf(widget).textStyleExt;
}

void bindWindowTheme(QWidget* window, rx::ProviderContainer& container, bool isMain) {
    ThemeScope* scope = ThemeScope::install(window, container.read(themeDataProvider));
    auto* subscription = new rx::ProviderSubscription(container.listen(
        themeDataProvider, [scope](const AppThemeData*, const AppThemeData& next) { scope->setData(next); }));
    QObject::connect(scope, &QObject::destroyed, [subscription] { delete subscription; });
    if (isMain) {
        QPointer<QWidget> guard(window);
        WColors::setMainWindowBrightnessSource([guard]() -> std::optional<Brightness> {
            if (!guard)
                return std::nullopt;
            return themeDataOf(guard).brightness;
        });
    }
}

} // namespace strovane
