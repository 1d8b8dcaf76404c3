#include "ui/widgets/w_text_field.h"

#include "core/theme/theme_helper.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/button_painter.h"
#include "ui/widgets/w_tooltip.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QValidator>

#include <cmath>

namespace strovane {
namespace {

constexpr int kGlow = 2;

} // namespace

QColor DesktopTextFieldDecoration::borderFor(bool enabled, bool focused, bool error) const {
    if (!enabled)
        return disabledBorder;
    if (error)
        return focused ? focusedErrorBorder : errorBorder;
    return focused ? focusedBorder : enabledBorder;
}

DesktopTextFieldDecoration desktopTextFieldDecoration(const QWidget* context, std::optional<QColor> fillColor) {
    const WSemanticColors& c = appTheme(context).colors;
    DesktopTextFieldDecoration d;
    d.fill = fillColor.value_or(ThemeHelper::fill200(c));
    d.hintColor = ThemeHelper::text100(c);
    d.enabledBorder = c.border200;
    d.focusedBorder = c.borderFocus;
    d.disabledBorder = c.borderDisabled;
    d.errorBorder = c.borderDanger;
    d.focusedErrorBorder = c.border200;
    return d;
}

WTextFieldActionButton::WTextFieldActionButton(WTextFieldAction action, bool isLast, QWidget* parent)
    : WPressable(parent), action_(std::move(action)), isLast_(isLast) {
    setObjectName(QStringLiteral("w_text_field_action"));
    setActive(static_cast<bool>(action_.onPressed));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // A disabled action keeps its tooltip.
    WTooltip::attach(this, {action_.tooltip,
                            {},
                            std::chrono::milliseconds(500),
                            std::chrono::milliseconds(200),
                            WTooltipPlacement::above,
                            nullptr});
}

QColor WTextFieldActionButton::background() const {
    const WSemanticColors& c = appTheme(this).colors;
    if (!isActive())
        return c.fillDisabled;
    return isHovered() ? c.accentBrand200 : c.fillBrandSubtle;
}

QColor WTextFieldActionButton::border() const {
    const WSemanticColors& c = appTheme(this).colors;
    if (!isActive())
        return c.borderDisabled;
    return isHovered() ? c.borderFocus : c.borderBrand;
}

QColor WTextFieldActionButton::contentColor() const {
    const WSemanticColors& c = appTheme(this).colors;
    return isActive() ? c.textBrand : c.textDisabled;
}

QSize WTextFieldActionButton::sizeHint() const {
    int w = 20;
    if (action_.icon)
        w += 14;
    if (!action_.label.isEmpty())
        w += QFontMetrics(WTextStyle{14, 600, 1.37}.font()).horizontalAdvance(action_.label) + (action_.icon ? 6 : 0);
    return QSize(w, 36);
}

void WTextFieldActionButton::activate() {
    if (action_.onPressed) {
        auto f = action_.onPressed;
        f();
    }
}

void WTextFieldActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = isLast_ ? 8 : 0;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5 + kGlow, -0.5 - (isLast_ ? kGlow : 0), -0.5 - kGlow);
    const QPainterPath path = roundedPath(box, CornerRadii{0, r, 0, r});
    p.fillPath(path, background());
    p.setPen(QPen(border(), 1));
    p.drawPath(path);
    const QColor fg = contentColor();
    int w = (action_.icon ? 14 : 0);
    if (!action_.label.isEmpty())
        w += QFontMetrics(WTextStyle{14, 600, 1.37}.font()).horizontalAdvance(action_.label) + (action_.icon ? 6 : 0);
    double x = box.center().x() - w / 2.0;
    if (action_.icon) {
        p.drawPixmap(QPointF(x, box.center().y() - 7),
                     IconRegistry::pixmap(*action_.icon, 14, fg, devicePixelRatioF()));
        x += 20;
    }
    if (!action_.label.isEmpty()) {
        p.setFont(WTextStyle{14, 600, 1.37}.font());
        p.setPen(fg);
        p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   action_.label);
    }
}

WTextField::WTextField(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("w_text_field"));
    auto* layout = new QHBoxLayout(this);
    // Room for the focus glow round the control.
    layout->setContentsMargins(kGlow, 0, 0, 0);
    layout->setSpacing(0);
    edit_ = new QLineEdit(config_.text, this);
    edit_->setObjectName(QStringLiteral("w_text_field_edit"));
    edit_->setFrame(false);
    edit_->setPlaceholderText(config_.hint);
    edit_->setFont(config_.style.font());
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit_->setTextMargins(12 - 2, 0, 12, 0);
    edit_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;}"));
    if (config_.validator) {
        config_.validator->setParent(edit_);
        edit_->setValidator(config_.validator);
    }
    if (config_.maxLength > 0)
        edit_->setMaxLength(config_.maxLength);
    edit_->installEventFilter(this);
    connect(edit_, &QLineEdit::returnPressed, this, [this] {
        if (config_.onFieldSubmitted)
            config_.onFieldSubmitted(edit_->text());
    });
    layout->addWidget(edit_, 1);
    for (size_t i = 0; i < config_.actions.size(); ++i)
        layout->addWidget(new WTextFieldActionButton(config_.actions[i], i + 1 == config_.actions.size(), this));
    if (!hasActions())
        layout->setContentsMargins(kGlow, kGlow, kGlow, kGlow);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QList<WTextFieldActionButton*> WTextField::actionButtons() const {
    return findChildren<WTextFieldActionButton*>(QString(), Qt::FindDirectChildrenOnly);
}

QSize WTextField::sizeHint() const {
    // 14.5 pixels above and below the text line, and the glow's room.
    const double line = config_.style.lineHeightPx();
    const int h = static_cast<int>(std::ceil(line + 2 * 14.5 / 1.6)) + 2 * kGlow;
    return QSize(240, std::max(36 + 2 * kGlow, h));
}

void WTextField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (config_.autofocus && !autofocusDone_) {
        autofocusDone_ = true;
        QPointer<QLineEdit> edit = edit_;
        QTimer::singleShot(0, edit_, [edit] {
            if (edit)
                edit->setFocus(Qt::OtherFocusReason);
        });
    }
}

bool WTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        if (event->type() == QEvent::FocusIn)
            onFocusChanged(true);
        else if (event->type() == QEvent::FocusOut)
            onFocusChanged(false);
    }
    return QWidget::eventFilter(watched, event);
}

void WTextField::onFocusChanged(bool focused) {
    if (focused == hasFocus_)
        return;
    hasFocus_ = focused;
    update();
}

QRect WTextField::fieldRect() const {
    QRect r = edit_->geometry();
    if (!hasActions())
        r = rect().adjusted(kGlow, kGlow, -kGlow, -kGlow);
    else
        r = QRect(kGlow, kGlow, edit_->geometry().right() + 1 - kGlow, height() - 2 * kGlow);
    return r;
}

void WTextField::paintEvent(QPaintEvent*) {
    const DesktopTextFieldDecoration d = desktopTextFieldDecoration(this);
    const WSemanticColors& c = appTheme(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF field = QRectF(fieldRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const CornerRadii radii = hasActions() ? CornerRadii{8, 0, 8, 0} : CornerRadii{8, 8, 8, 8};
    if (hasFocus_ && hasActions()) {
        // The glow: borderFocus at 30 % spread 2 pixels round the field.
        QColor glow = c.borderFocus;
        glow.setAlphaF(0.3f);
        p.fillPath(roundedPath(field.adjusted(-kGlow, -kGlow, 0, kGlow), CornerRadii{10, 0, 10, 0}), glow);
    }
    const QPainterPath path = roundedPath(field, radii);
    p.fillPath(path, d.fill);
    p.setPen(QPen(d.borderFor(isEnabled(), hasFocus_, false), 1));
    p.drawPath(path);
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::PlaceholderText, d.hintColor);
    pal.setColor(QPalette::Text, config_.style.color.value_or(c.textStrong));
    if (pal != edit_->palette())
        edit_->setPalette(pal);
}

} // namespace strovane
