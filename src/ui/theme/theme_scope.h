#pragma once

#include "ui/theme/app_theme.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace strovane::rx {
class ProviderContainer;
class ProviderSubscription;
} // namespace strovane::rx

namespace strovane {

// The theme in force below a widget: a window's theme, or a fixed one for a part of it (the
// navigation's dark area). Installing a scope sets the root's palette; the program's own controls
// read their colours from the scope at paint time, so a change repaints them.
class ThemeScope : public QObject {
    Q_OBJECT

public:
    // The scope on `root`, made on first use, now holding `data`.
    static ThemeScope* install(QWidget* root, AppThemeData data);
    // The nearest scope at or above `widget`, or null.
    static const ThemeScope* of(const QWidget* widget);

    const AppThemeData& data() const { return data_; }
    QWidget* root() const;
    void setData(AppThemeData data);

signals:
    void changed();

private:
    ThemeScope(QWidget* root, AppThemeData data);
    void apply();

    AppThemeData data_;
};

// The theme data in force at `widget`. Throws std::logic_error when no scope is above it.
const AppThemeData& themeDataOf(const QWidget* widget);
// The design system's theme in force at `widget` (same failure).
const AppTheme& appTheme(const QWidget* widget);
// The extra text styles in force at `widget` (same failure).
const WTextStyleExt& wTextStyleExtOf(const QWidget* widget);

// Keeps `window`'s scope on the container's theme, and lets WColors follow it when `isMain`.
// The binding ends with the window.
void bindWindowTheme(QWidget* window, rx::ProviderContainer& container, bool isMain);

} // namespace strovane
