#pragma once

#include "core/theme/text_styles.h"
#include "ui/theme/icon_registry.h"
#include "ui/widgets/w_pressable.h"

#include <QLineEdit>

#include <functional>
#include <vector>

class QValidator;

namespace strovane {

// The decoration of desktop text fields: fill (the given colour or the field fill), 12 x 14.5
// padding, radius 8, hint 14 px in the tertiary text colour, and the border of the state.
struct DesktopTextFieldDecoration {
    QColor fill;
    QColor hintColor;
    double hintSize = 14;
    double paddingH = 12;
    double paddingV = 14.5;
    double radius = 8;
    QColor enabledBorder;
    QColor focusedBorder;
    QColor disabledBorder;
    QColor errorBorder;
    // A focused field in error keeps the enabled border.
    QColor focusedErrorBorder;

    QColor borderFor(bool enabled, bool focused, bool error) const;
};

// Builds the decoration on the theme in force at `context`.
DesktopTextFieldDecoration desktopTextFieldDecoration(const QWidget* context,
                                                      std::optional<QColor> fillColor = std::nullopt);

// One button joined to the right end of a WTextField.
struct WTextFieldAction {
    QString label; // a short caption, or empty for a glyph-only action
    std::optional<WIcon> icon;
    std::function<void()> onPressed; // absent: the action is disabled
    QString tooltip;

    // A glyph action drawn at 14 px.
    static WTextFieldAction iconAction(WIcon icon, std::function<void()> onPressed, QString tooltip = {}) {
        return {QString(), icon, std::move(onPressed), std::move(tooltip)};
    }
};

class WTextFieldActionButton : public WPressable {
    Q_OBJECT

public:
    WTextFieldActionButton(WTextFieldAction action, bool isLast, QWidget* parent = nullptr);
    const WTextFieldAction& action() const { return action_; }
    bool isLast() const { return isLast_; }
    // Background and border of the current state.
    QColor background() const;
    QColor border() const;
    QColor contentColor() const;
    QSize sizeHint() const override;

protected:
    void activate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    WTextFieldAction action_;
    bool isLast_;
};

// The single-line text field with an optional row of action buttons joined to its right edge.
// The whole control glows while the field has focus.
class WTextField : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString text;
        QString hint;
        WTextStyle style{14, 400, 1.35};
        QValidator* validator = nullptr; // applied to every edit (the field takes ownership)
        int maxLength = 0;               // 0: no limit
        std::function<void(const QString&)> onFieldSubmitted;
        std::vector<WTextFieldAction> actions;
        bool autofocus = true;
    };

    explicit WTextField(Config config, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return edit_; }
    QString text() const { return edit_->text(); }
    bool hasFieldFocus() const { return hasFocus_; }
    bool hasActions() const { return !config_.actions.empty(); }
    QList<WTextFieldActionButton*> actionButtons() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onFocusChanged(bool focused);
    QRect fieldRect() const;

    Config config_;
    QLineEdit* edit_ = nullptr;
    bool hasFocus_ = false;
    bool autofocusDone_ = false;
};

} // namespace strovane
