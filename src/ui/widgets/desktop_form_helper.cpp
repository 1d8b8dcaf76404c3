#include "ui/widgets/desktop_form_helper.h"

#include "core/helpers/string_helper.h"
#include "core/i18n/translate.h"
#include "core/rx/rx.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/theme/theme_providers.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/w_icon_button.h"
#include "ui/widgets/w_styled_button.h"

#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <atomic>
#include <cmath>

namespace strovane {
namespace {

// Carries a form's result to the awaiting coroutine, even when the window goes first.
class FormOutcome : public QObject {
    Q_OBJECT
signals:
    void decided(std::optional<QVariant> result);
};

const AppThemeData& liveTheme() {
    return rx::RefHolder::ref().read(themeDataProvider);
}

// Buttons and bars are reached by the mouse only: Tab stays among the body's controls.
void skipTraversal(QWidget* bar) {
    for (QWidget* w : bar->findChildren<QWidget*>()) {
        if (w->focusPolicy() != Qt::NoFocus)
            w->setFocusPolicy(Qt::ClickFocus);
    }
}

QWidget* divider(QWidget* parent, const QColor& color, double thickness, QMargins margins) {
    auto* holder = new QWidget(parent);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    auto* line = new QFrame(holder);
    line->setObjectName(QStringLiteral("form_divider"));
    line->setFixedHeight(std::max(1, static_cast<int>(std::lround(thickness))));
    line->setStyleSheet(QStringLiteral("background:%1;").arg(color.name(QColor::HexArgb)));
    layout->addWidget(line);
    return holder;
}

// A bar laid out from its right edge leftwards in list order; null entries are flexible gaps.
QWidget* buttonBar(QWidget* parent, const std::vector<QWidget*>& items, QMargins margins, const WSemanticColors& c,
                   const char* name) {
    auto* bar = new QFrame(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setFixedHeight(60);
    bar->setStyleSheet(QStringLiteral("QFrame#%1{border-top:1px solid %2;border-bottom-left-radius:12px;"
                                      "border-bottom-right-radius:12px;}")
                           .arg(QLatin1String(name), c.border200.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(bar);
    row->setDirection(QBoxLayout::RightToLeft);
    row->setContentsMargins(margins);
    row->setSpacing(8);
    for (QWidget* item : items) {
        if (item)
            row->addWidget(item);
        else
            row->addStretch(1);
    }
    // Without a flexible gap of their own the buttons keep their size at the right edge.
    if (std::find(items.begin(), items.end(), nullptr) == items.end())
        row->addStretch(1);
    skipTraversal(bar);
    return bar;
}

QWidget* spacer(int width) {
    auto* w = new QWidget;
    w->setFixedWidth(width);
    return w;
}

} // namespace

FormDialog::FormDialog(QWidget* window, QColor barrier, bool barrierDismissible)
    : QWidget(window), barrier_(std::move(barrier)), barrierDismissible_(barrierDismissible) {
    setObjectName(QStringLiteral("desktop_form"));
    setAttribute(Qt::WA_NoSystemBackground);
    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("desktop_form_card"));
    card_->setAttribute(Qt::WA_StyledBackground);
    column_ = new QVBoxLayout(card_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
}

FormDialog::~FormDialog() {
    if (!finished_) {
        finished_ = true;
        emit finished(std::nullopt);
    }
}

FormDialog* FormDialog::of(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<FormDialog*>(w))
            return form;
    }
    return nullptr;
}

void FormDialog::setCardGeometry(QSize size, Qt::Alignment alignment) {
    setCardSizer([size, alignment](QSize window) {
        const QSize s = size.boundedTo(window);
        QPoint pos((window.width() - s.width()) / 2, (window.height() - s.height()) / 2);
        if (alignment & Qt::AlignLeft)
            pos.setX(0);
        if (alignment & Qt::AlignRight)
            pos.setX(window.width() - s.width());
        return QRect(pos, s);
    });
}

void FormDialog::setCardSizer(std::function<QRect(QSize)> sizer) {
    sizer_ = std::move(sizer);
    if (sizer_)
        card_->setGeometry(sizer_(size()));
}

void FormDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (sizer_)
        card_->setGeometry(sizer_(size()));
}

void FormDialog::finish(std::optional<QVariant> result) {
    if (finished_)
        return;
    finished_ = true;
    hide();
    emit finished(std::move(result));
    deleteLater();
}

void FormDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), barrier_);
}

void FormDialog::mousePressEvent(QMouseEvent* event) {
    if (!card_->geometry().contains(event->position().toPoint()) && barrierDismissible_)
        finish(std::nullopt);
    event->accept();
}

QSize DesktopFormHelper::formSize(QSize available, std::optional<double> width, std::optional<double> height) {
    return QSize(static_cast<int>(std::lround(width.value_or(available.width() * 0.65))),
                 static_cast<int>(std::lround(height.value_or(available.height() * 0.65))));
}

int DesktopFormHelper::dynamicHeight(int contentHeight, int minHeight, int windowHeight) {
    const int most = static_cast<int>(windowHeight * 0.9);
    return std::min(std::max(contentHeight, minHeight), std::max(most, minHeight));
}

int DesktopFormHelper::drawerWidth(const DrawerOptions& options, int windowWidth) {
    if (options.staticSize)
        return *options.staticSize;
    if (options.isMenu)
        return 350;
    return static_cast<int>(std::lround(windowWidth * options.widthMultiplier));
}

QString DesktopFormHelper::nextTag() {
    static std::atomic<int> counter{0};
    return QStringLiteral("desktop-form-%1").arg(counter++);
}

FormDialog* DesktopFormHelper::open(QWidget* context, QColor barrier, bool dismissible) {
    const AppThemeData& theme = liveTheme();
    OverlayLayer* layer = OverlayLayer::of(context);
    auto* form = new FormDialog(layer->window(), std::move(barrier), dismissible);
    // A form over another overlay dialog carries a tag of its own, so its buttons close only it.
    if (layer->hasDialog())
        form->setTag(nextTag());
    ThemeScope::install(form, theme);
    const WSemanticColors& c = theme.appTheme.colors;
    form->card()->setStyleSheet(QStringLiteral("QFrame#desktop_form_card{background:%1;border-radius:12px;}")
                                    .arg(c.surface.name(QColor::HexArgb)));
    return form;
}

void DesktopFormHelper::pop(QWidget* widget, std::optional<QVariant> result) {
    FormDialog* form = FormDialog::of(widget);
    if (!form && widget) {
        const auto forms = widget->window()->findChildren<FormDialog*>(QString(), Qt::FindDirectChildrenOnly);
        for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
            if ((*it)->isVisible()) {
                form = *it;
                break;
            }
        }
    }
    if (form)
        form->finish(std::move(result));
}

namespace {

QWidget* titleBar(FormDialog* form, const QString& text, QWidget* icon, const WTextStyle& style, int closeSize,
                  QMargins margins, std::function<void()> onClose, bool showCloseIcon = true) {
    const WSemanticColors& c = themeDataOf(form).appTheme.colors;
    auto* bar = new QWidget(form->card());
    bar->setObjectName(QStringLiteral("form_title_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(margins);
    row->setSpacing(8);
    if (icon)
        row->addWidget(icon);
    auto* label = new QLabel(text, bar);
    label->setObjectName(QStringLiteral("form_title"));
    label->setFont(style.font());
    label->setStyleSheet(QStringLiteral("color:%1;").arg(c.textStrong.name(QColor::HexArgb)));
    row->addWidget(label, 1);
    if (showCloseIcon) {
        auto* close = new WIconButton(
            {Translate(QStringLiteral("lblClose")), std::move(onClose), WIcons::close, closeSize, c.iconSecondary},
            bar);
        close->setObjectName(QStringLiteral("form_close"));
        row->addWidget(close);
    }
    skipTraversal(bar);
    return bar;
}

QCoro::Task<std::optional<QVariant>> awaitForm(FormDialog* form) {
    FormOutcome outcome;
    QObject::connect(form, &FormDialog::finished, &outcome, &FormOutcome::decided);
    OverlayLayer::of(form->parentWidget())->addDialog(form);
    form->setFocus();
    auto decided = co_await qCoro(&outcome, &FormOutcome::decided);
    if (!decided)
        co_return std::nullopt;
    co_return std::move(*decided);
}

} // namespace

QCoro::Task<void> DesktopFormHelper::showForm(QWidget* context, QString title, QWidget* body, FormOptions options) {
    const AppThemeData& theme = liveTheme();
    FormDialog* form = open(context, theme.appTheme.colors.barrier, options.barrierDismissible);
    const WSemanticColors& c = theme.appTheme.colors;
    QPointer<FormDialog> guard(form);
    auto closeFunction = options.closeFunction;
    if (options.titleWidget) {
        options.titleWidget->setParent(form->card());
        form->column()->addWidget(options.titleWidget);
    } else {
        form->column()->addWidget(titleBar(form, Translate(title), options.titleIcon, WTextStyle{16, 700, 1.35}, 16,
                                           QMargins(20, 10, 10, 0), [guard, closeFunction] {
                                               if (guard)
                                                   guard->finish(std::nullopt);
                                               if (closeFunction)
                                                   closeFunction();
                                           }));
    }
    form->column()->addWidget(divider(form->card(), c.divider, 1, QMargins(0, 16, 0, 16)));
    auto* bodyHolder = new QWidget(form->card());
    auto* bodyLayout = new QVBoxLayout(bodyHolder);
    bodyLayout->setContentsMargins(options.bodyPadding);
    bodyLayout->addWidget(body);
    form->column()->addWidget(bodyHolder, 1);
    if (options.buttons) {
        std::vector<QWidget*> items = *options.buttons;
        if (options.showClose) {
            auto* close =
                new WStyledButton(WStyledButton::outlined(), {Translate(QStringLiteral("lblClose"))}, [guard] {
                    if (guard)
                        guard->finish(std::nullopt);
                });
            close->setObjectName(QStringLiteral("form_close_button"));
            items.push_back(close);
        }
        form->column()->addWidget(buttonBar(form->card(), items, QMargins(0, 0, 30, 0), c, "form_button_bar"));
    }
    if (options.bottomWidget)
        form->column()->addWidget(
            buttonBar(form->card(), {options.bottomWidget}, QMargins(0, 0, 30, 0), c, "form_bottom_bar"));
    const std::optional<double> width = options.width;
    const std::optional<double> height = options.height;
    form->setCardSizer([width, height](QSize window) {
        const QSize s = formSize(window, width, height);
        return QRect(QPoint((window.width() - s.width()) / 2, (window.height() - s.height()) / 2), s);
    });
    auto dismissed = options.dismissedFunction;
    co_await awaitForm(form);
    if (dismissed)
        dismissed();
}

QCoro::Task<std::optional<QVariant>> DesktopFormHelper::showForm2(QWidget* context, QWidget* titleWidget, QWidget* body,
                                                                  std::vector<QWidget*> buttons) {
    const AppThemeData& theme = liveTheme();
    FormDialog* form = open(context, theme.appTheme.colors.barrier, true);
    const WSemanticColors& c = theme.appTheme.colors;
    QPointer<FormDialog> guard(form);
    auto* bar = new QWidget(form->card());
    bar->setObjectName(QStringLiteral("form_title_bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 10, 10, 0);
    if (titleWidget)
        row->addWidget(titleWidget, 1);
    auto* close = new WIconButton({Translate(QStringLiteral("lblClose")),
                                   [guard] {
                                       if (guard)
                                           guard->finish(std::nullopt);
                                   },
                                   WIcons::close, 20, c.iconSecondary},
                                  bar);
    close->setObjectName(QStringLiteral("form_close"));
    row->addWidget(close);
    form->column()->addWidget(bar);
    form->column()->addWidget(divider(form->card(), c.divider, 0.5, QMargins(20, 5, 20, 10)));
    auto* bodyHolder = new QWidget(form->card());
    auto* bodyLayout = new QVBoxLayout(bodyHolder);
    bodyLayout->setContentsMargins(20, 0, 20, 0);
    bodyLayout->addWidget(body);
    form->column()->addWidget(bodyHolder, 1);
    auto* cancel = new WStyledButton(WStyledButton::outlined(), {Translate(QStringLiteral("lblCancel"))}, [guard] {
        if (guard)
            guard->finish(std::nullopt);
    });
    cancel->setObjectName(QStringLiteral("form_cancel"));
    std::vector<QWidget*> items{cancel, spacer(10)};
    items.insert(items.end(), buttons.begin(), buttons.end());
    form->column()->addWidget(buttonBar(form->card(), items, QMargins(0, 10, 25, 10), c, "form_button_bar"));
    form->setCardGeometry(QSize(500, 450));
    co_return co_await awaitForm(form);
}

QCoro::Task<std::optional<QVariant>> DesktopFormHelper::showFormDynamic(QWidget* context, QString title, QWidget* body,
                                                                        DynamicOptions options) {
    const AppThemeData& theme = liveTheme();
    const WSemanticColors& c = theme.appTheme.colors;
    FormDialog* form = open(context, options.barrierColor.value_or(c.barrier), options.barrierDismissible);
    QPointer<FormDialog> guard(form);
    auto closeFunction = options.closeFunction;
    QWidget* bar = titleBar(form, StringHelper::capitalizeFirstLetterMultiple(Translate(title)), nullptr,
                            WTextStyle{16, 600, 1.35}, 20, QMargins(20, 10, 10, 0), [guard, closeFunction] {
                                if (guard)
                                    guard->finish(std::nullopt);
                                if (closeFunction)
                                    closeFunction();
                            });
    if (auto* label = bar->findChild<QLabel*>(QStringLiteral("form_title"))) {
        label->setMaximumWidth(std::max(0, options.width - 150));
        label->setText(label->fontMetrics().elidedText(label->text(), Qt::ElideRight, options.width - 150));
    }
    form->column()->addWidget(bar);
    form->column()->addWidget(divider(form->card(), c.divider, 1, QMargins(20, 5, 20, 5)));
    auto* bodyHolder = new QWidget(form->card());
    auto* bodyLayout = new QVBoxLayout(bodyHolder);
    const bool hasButtons = options.buttons.has_value();
    bodyLayout->setContentsMargins(options.removePadding ? QMargins() : QMargins(15, 0, 15, hasButtons ? 20 : 0));
    bodyLayout->addWidget(body);
    form->column()->addWidget(bodyHolder);
    if (hasButtons) {
        // A flexible gap first: it fills the right side, so the buttons sit at the left edge.
        std::vector<QWidget*> items{nullptr};
        items.insert(items.end(), options.buttons->begin(), options.buttons->end());
        form->column()->addWidget(buttonBar(form->card(), items, QMargins(30, 0, 30, 0), c, "form_button_bar"));
    }
    const int maxWidth = options.width;
    const int minHeight = options.minHeight;
    QFrame* card = form->card();
    form->setCardSizer([card, maxWidth, minHeight](QSize window) {
        const int w = std::min(maxWidth, window.width());
        const int content = card->layout()->heightForWidth(w) > 0 ? card->layout()->heightForWidth(w)
                                                                  : card->layout()->sizeHint().height();
        const int h = dynamicHeight(content, minHeight, window.height());
        return QRect(QPoint((window.width() - w) / 2, (window.height() - h) / 2), QSize(w, h));
    });
    co_return co_await awaitForm(form);
}

QCoro::Task<std::optional<bool>> DesktopFormHelper::showOkCancelForm(QWidget* context, QString title, QWidget* body,
                                                                     int height, int width, OkCancelOptions options) {
    const AppThemeData& theme = liveTheme();
    const WSemanticColors& c = theme.appTheme.colors;
    FormDialog* form = open(context, c.barrier, true);
    QPointer<FormDialog> guard(form);
    form->column()->addWidget(titleBar(
        form, Translate(title), nullptr, WTextStyle{18, 400, 1.35}, 16, QMargins(20, 20, 10, 0),
        [guard] {
            if (guard)
                guard->finish(false);
        },
        options.showTopClose));
    form->column()->addWidget(divider(form->card(), c.divider, 0.5, QMargins(20, 15, 20, 15)));
    auto* bodyHolder = new QWidget(form->card());
    auto* bodyLayout = new QVBoxLayout(bodyHolder);
    bodyLayout->setContentsMargins(20, 0, 20, 0);
    bodyLayout->addWidget(body);
    form->column()->addWidget(bodyHolder, 1);
    auto* cancel = new WStyledButton(WStyledButton::outlined(), {Translate(options.cancelLabel)}, [guard] {
        if (guard)
            guard->finish(false);
    });
    cancel->setObjectName(QStringLiteral("form_cancel"));
    auto callback = options.primaryCallback;
    const bool autoPop = options.autoPopOnPrimaryCallback;
    auto* primary =
        new WStyledButton(WStyledButton::filled(),
                          {Translate(options.primaryLabel.isEmpty() ? QStringLiteral("lblOk") : options.primaryLabel)},
                          [guard, callback, autoPop] {
                              [](QPointer<FormDialog> guard, std::function<QCoro::Task<void>()> callback,
                                 bool autoPop) -> QCoro::Task<void> {
                                  if (callback) {
                                      auto task = callback();
                                      co_await std::move(task);
                                  }
                                  if (autoPop && guard)
                                      guard->finish(true);
                              }(guard, callback, autoPop);
                          });
    primary->setObjectName(QStringLiteral("form_primary"));
    std::vector<QWidget*> items = options.secondaryActions;
    if (!items.empty())
        items.push_back(nullptr);
    items.push_back(cancel);
    items.push_back(spacer(10 - 8));
    items.push_back(primary);
    form->column()->addWidget(buttonBar(form->card(), items, QMargins(30, 0, 30, 0), c, "form_button_bar"));
    form->setCardGeometry(QSize(width, height));
    const std::optional<QVariant> result = co_await awaitForm(form);
    if (!result)
        co_return std::nullopt;
    co_return result->toBool();
}

QCoro::Task<std::optional<QVariant>> DesktopFormHelper::showMenuDrawer(QWidget* context, QWidget* body,
                                                                       DrawerOptions options) {
    const AppThemeData& theme = liveTheme();
    FormDialog* form = open(context, theme.appTheme.colors.barrier, true);
    form->column()->addWidget(body, 1);
    form->card()->setStyleSheet(QStringLiteral("QFrame#desktop_form_card{background:%1;}")
                                    .arg(theme.appTheme.colors.surface.name(QColor::HexArgb)));
    const Qt::Alignment alignment = options.alignment;
    form->setCardSizer([options, alignment](QSize window) {
        const int w = std::min(drawerWidth(options, window.width()), window.width());
        const int x = (alignment & Qt::AlignRight) ? window.width() - w : 0;
        return QRect(x, 0, w, window.height());
    });
    co_return co_await awaitForm(form);
}

} // namespace strovane

#include "desktop_form_helper.moc"
