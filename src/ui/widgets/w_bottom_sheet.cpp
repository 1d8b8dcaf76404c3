#include "ui/widgets/w_bottom_sheet.h"

#include "core/i18n/translate.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/desktop_form_helper.h"
#include "ui/widgets/w_icon_button.h"
#include "ui/widgets/w_styled_button.h"

#include <QCoro/QCoroSignal>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace strovane {
namespace {

class SheetOutcome : public QObject {
    Q_OBJECT
signals:
    void decided(std::optional<QVariant> result);
};

} // namespace

QCoro::Task<std::optional<QVariant>> WBottomSheet::show(QWidget* context, WBottomSheetConfig config) {
    OverlayLayer* layer = OverlayLayer::of(context);
    if (!layer)
        co_return std::nullopt;
    const AppThemeData theme = themeDataOf(context);
    const WSemanticColors& c = theme.appTheme.colors;
    auto* sheet = new FormDialog(layer->window(), c.barrier, true);
    sheet->setObjectName(QStringLiteral("w_bottom_sheet"));
    ThemeScope::install(sheet, theme);
    sheet->card()->setStyleSheet(
        QStringLiteral(
            "QFrame#desktop_form_card{background:%1;border-top-left-radius:20px;border-top-right-radius:20px;}")
            .arg(c.fillSubtle.name(QColor::HexArgb)));
    QPointer<FormDialog> guard(sheet);
    if (!config.titleKey.isEmpty() || config.showCloseButton) {
        auto* bar = new QWidget(sheet->card());
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(16, 12, 8, 0);
        auto* title = new QLabel(Translate(config.titleKey), bar);
        title->setObjectName(QStringLiteral("sheet_title"));
        title->setFont(WTextStyle{18, 600, 1.35}.font());
        title->setStyleSheet(QStringLiteral("color:%1;").arg(c.textPrimary.name(QColor::HexArgb)));
        row->addWidget(title, 1);
        if (config.showCloseButton) {
            auto* close = new WIconButton({Translate(QStringLiteral("lblClose")),
                                           [guard] {
                                               if (guard)
                                                   guard->finish(std::nullopt);
                                           },
                                           WIcons::close, 24, c.textPrimary},
                                          bar);
            close->setObjectName(QStringLiteral("sheet_close"));
            row->addWidget(close);
        }
        sheet->column()->addWidget(bar);
    }
    auto* body = new QWidget(sheet->card());
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(config.contentPadding.value_or(QMargins(16, 16, 16, 16)));
    column->setSpacing(4);
    if (config.content)
        column->addWidget(config.content);
    const bool hasActions = !config.primaryActionLabel.isEmpty() || !config.secondaryActionLabel.isEmpty();
    if (hasActions)
        column->addSpacing(20 - 4);
    if (!config.primaryActionLabel.isEmpty()) {
        auto* primary = new WStyledButton(
            WStyledButton::filled(), ButtonContent(Translate(config.primaryActionLabel)),
            config.onPrimaryAction ? config.onPrimaryAction : [] {}, body);
        primary->setObjectName(QStringLiteral("sheet_primary"));
        primary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(primary);
    }
    if (!config.secondaryActionLabel.isEmpty()) {
        auto* secondary = new WStyledButton(
            WStyledButton::filledSecondary(), ButtonContent(Translate(config.secondaryActionLabel)),
            config.onSecondaryAction ? config.onSecondaryAction : [] {}, body);
        secondary->setObjectName(QStringLiteral("sheet_secondary"));
        secondary->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(secondary);
    }
    sheet->column()->addWidget(body);
    QFrame* card = sheet->card();
    sheet->setCardSizer([card](QSize window) {
        const int h = std::min(card->layout()->sizeHint().height(), static_cast<int>(window.height() * 0.9));
        return QRect(0, window.height() - h, window.width(), h);
    });
    SheetOutcome outcome;
    QObject::connect(sheet, &FormDialog::finished, &outcome, &SheetOutcome::decided);
    layer->addDialog(sheet);
    auto decided = co_await qCoro(&outcome, &SheetOutcome::decided);
    if (!decided)
        co_return std::nullopt;
    co_return std::move(*decided);
}

} // namespace strovane

#include "w_bottom_sheet.moc"
