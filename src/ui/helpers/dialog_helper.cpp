#include "ui/helpers/dialog_helper.h"

#include "core/i18n/translate.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/helpers/ui_theme.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace strovane {
namespace {

QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

QString buttonStyle(const QColor& background, const QColor& text) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
               " padding: 6px 12px; min-width: 80px; min-height: 22px; font-weight: 600; font-family: '%3'; }"
               "QPushButton:focus { outline: none; border: 1px solid %2; }")
        .arg(rgba(background), rgba(text), QLatin1String(kUiFontFamily));
}

// Carries the dialog's answer to the awaiting coroutine. It lives in the coroutine, so the answer
// arrives even when the dialog is destroyed with its window.
class DialogOutcome : public QObject {
    Q_OBJECT
signals:
    void decided(bool confirmed);
};

} // namespace

StrovaneDialog::StrovaneDialog(const QString& title, const QString& content, const StrovaneDialogOptions& options,
                               QWidget* parent)
    : QWidget(parent), options_(options) {
    setObjectName(QStringLiteral("strovaneDialog"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);

    const Brightness brightness = brightnessOf(parent);
    const bool dark = brightness == Brightness::dark;
    const QColor cardColor = QColor::fromRgba(dark ? 0xFF202020 : 0xFFFFFFFF);
    const QColor textColor = ThemeHelper::getDesktopTextColor(brightness);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("dialogCard"));
    card_->setFixedWidth(options.width);
    card_->setStyleSheet(
        QStringLiteral("QFrame#dialogCard { background: %1; border: 1px solid %2; border-radius: 8px; }"
                       "QLabel { color: %3; font-family: '%4'; }")
            .arg(rgba(cardColor), rgba(ThemeHelper::getBorderColor(brightness)), rgba(textColor),
                 QLatin1String(kUiFontFamily)));

    auto* titleLabel = new QLabel(Translate(title), card_);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));

    auto* contentLabel = new QLabel(Translate(content), card_);
    contentLabel->setObjectName(QStringLiteral("dialogContent"));
    contentLabel->setWordWrap(true);
    contentLabel->setStyleSheet(QStringLiteral("font-size: 14px;"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (options.showCancel) {
        cancelButton_ = new QPushButton(
            Translate(options.cancelButtonTitle.isEmpty() ? QStringLiteral("lblCancel") : options.cancelButtonTitle),
            card_);
        cancelButton_->setObjectName(QStringLiteral("dialogCancelButton"));
        cancelButton_->setAutoDefault(true);
        cancelButton_->setStyleSheet(buttonStyle(ThemeHelper::getDefaultStatusBackground(brightness), textColor));
        connect(cancelButton_, &QPushButton::clicked, this, [this] { finish(false); });
        buttons->addWidget(cancelButton_);
    }
    okButton_ = new QPushButton(
        Translate(options.okButtonTitle.isEmpty() ? QStringLiteral("lblOk") : options.okButtonTitle), card_);
    okButton_->setObjectName(QStringLiteral("dialogOkButton"));
    okButton_->setAutoDefault(true);
    const QColor confirmColor =
        options.isDestructiveAction ? ThemeHelper::getErrorColor(brightness) : ThemeHelper::getPrimaryColor(brightness);
    okButton_->setStyleSheet(buttonStyle(confirmColor, Qt::white));
    connect(okButton_, &QPushButton::clicked, this, [this] { finish(true); });
    buttons->addWidget(okButton_);

    auto* cardLayout = new QVBoxLayout(card_);
    cardLayout->setContentsMargins(20, 20, 20, 16);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(titleLabel);
    cardLayout->addWidget(contentLabel);
    cardLayout->addSpacing(4);
    cardLayout->addLayout(buttons);

    auto* layout = new QGridLayout(this);
    layout->addWidget(card_, 0, 0, Qt::AlignCenter);
}

StrovaneDialog::~StrovaneDialog() {
    // Destroyed with its window before an answer: the awaiting side still gets one.
    if (!finished_) {
        finished_ = true;
        emit finished(false);
    }
}

void StrovaneDialog::finish(bool confirmed) {
    if (finished_)
        return;
    finished_ = true;
    hide();
    if (previousFocus_)
        previousFocus_->setFocus(Qt::OtherFocusReason);
    emit finished(confirmed);
    deleteLater();
}

void StrovaneDialog::paintEvent(QPaintEvent*) {
    QColor barrier = ThemeHelper::getBarrierColor(brightnessOf(parentWidget()));
    barrier.setAlphaF(0.5);
    QPainter(this).fillRect(rect(), barrier);
}

void StrovaneDialog::mousePressEvent(QMouseEvent* event) {
    // The barrier swallows every click; one outside the card dismisses when allowed.
    if (options_.dismissible && !card_->geometry().contains(event->position().toPoint()))
        finish(false);
    event->accept();
}

void StrovaneDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (options_.dismissible)
            finish(false);
        event->accept();
        return;
    }
    // Keys the buttons do not take stop here, out of reach of the content behind the barrier.
    event->accept();
}

void StrovaneDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!previousFocus_ && QApplication::focusWidget() && !isAncestorOf(QApplication::focusWidget()))
        previousFocus_ = QApplication::focusWidget();
    okButton_->setFocus(Qt::OtherFocusReason);
}

bool StrovaneDialog::focusNextPrevChild(bool next) {
    QList<QPushButton*> order;
    if (cancelButton_)
        order.append(cancelButton_);
    order.append(okButton_);
    const qsizetype current = order.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    const qsizetype count = order.size();
    const qsizetype target = current < 0 ? 0 : (current + (next ? 1 : count - 1)) % count;
    order[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

QCoro::Task<bool> DialogHelper::showStrovaneDialog(QWidget* context, QString title, QString content,
                                                   StrovaneDialogOptions options) {
    OverlayLayer* layer = OverlayLayer::of(context);
    if (!layer)
        co_return false;
    DialogOutcome outcome;
    auto* dialog = new StrovaneDialog(title, content, options, layer->window());
    QObject::connect(dialog, &StrovaneDialog::finished, &outcome, &DialogOutcome::decided);
    layer->addDialog(dialog);
    const std::optional<bool> confirmed = co_await qCoro(&outcome, &DialogOutcome::decided);
    co_return confirmed.value_or(false);
}

} // namespace strovane

#include "dialog_helper.moc"
