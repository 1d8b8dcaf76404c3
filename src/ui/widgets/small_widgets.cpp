#include "ui/widgets/small_widgets.h"

#include "core/i18n/translate.h"
#include "core/theme/theme_helper.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/w_tooltip.h"

#include <QEnterEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

namespace strovane {

namespace {
constexpr WIcon kEmptyGlyph{60927};
constexpr WIcon kChevron{59680};
constexpr WIcon kUrlWarning{60243};

QColor withAlpha(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

QColor blend(const QColor& top, const QColor& base) {
    const double a = top.alphaF();
    const double b = base.alphaF();
    const double out = a + b * (1 - a);
    if (out <= 0)
        return QColor(0, 0, 0, 0);
    auto mix = [&](double t, double s) {
        return (t * a + s * b * (1 - a)) / out;
    };
    return QColor::fromRgbF(static_cast<float>(mix(top.redF(), base.redF())),
                            static_cast<float>(mix(top.greenF(), base.greenF())),
                            static_cast<float>(mix(top.blueF(), base.blueF())), static_cast<float>(out));
}

// A rounded badge with a number (white on the brand colour).
void paintNumberBadge(QPainter& p, const QRectF& r, int number, const QColor& fill, const QColor& text) {
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(path, fill);
    p.setPen(text);
    p.setFont(WTextStyle{11, 600, 1.2}.font());
    p.drawText(r, Qt::AlignCenter, QString::number(number));
}
} // namespace

EmptyData::EmptyData(QString message, int iconSize, int textSize, double scale, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), iconSize_(iconSize), textSize_(textSize), scale_(scale) {
    setObjectName(QStringLiteral("empty_data"));
}

QSize EmptyData::sizeHint() const {
    const QFontMetrics fm(WTextStyle(textSize_, 600, 1.35).font());
    return QSize(std::max(iconSize_, fm.horizontalAdvance(message_) + 16), iconSize_) * scale_;
}

void EmptyData::paintEvent(QPaintEvent*) {
    const AppThemeData& t = themeDataOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    p.scale(scale_, scale_);
    const QPixmap glyph = IconRegistry::pixmap(kEmptyGlyph, iconSize_, withAlpha(t.appTheme.colors.textPrimary, 0.1),
                                               devicePixelRatioF() * scale_);
    p.drawPixmap(QPointF(-iconSize_ / 2.0, -iconSize_ / 2.0), glyph);
    p.setFont(WTextStyle(textSize_, 600, 1.35).font());
    p.setPen(ThemeHelper::getPlatformSubtitleColor(t.brightness));
    const double w = width() / scale_;
    p.drawText(QRectF(-w / 2, -iconSize_ / 2.0, w, iconSize_), Qt::AlignCenter | Qt::TextWordWrap, message_);
}

SectionHeader::SectionHeader(const QString& text, const QColor& color, int fontSize, int fontWeight, QWidget* parent)
    : QLabel(text, parent) {
    setObjectName(QStringLiteral("section_header"));
    setFont(WTextStyle(fontSize, fontWeight, 1.35).font());
    setStyleSheet(QStringLiteral("color:%1;").arg(color.name(QColor::HexArgb)));
    setContentsMargins(0, 0, 0, 5);
}

ChangeIndicatorDot::ChangeIndicatorDot(std::optional<int> count, QWidget* parent) : QWidget(parent), count_(count) {
    setObjectName(QStringLiteral("change_indicator_dot"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChangeIndicatorDot::setCount(std::optional<int> count) {
    count_ = count;
    updateGeometry();
    update();
}

QSize ChangeIndicatorDot::sizeHint() const {
    if (!showsNumber())
        return QSize(8 + 8, 8 + 8);
    const QFontMetrics fm(WTextStyle{11, 600, 1.2}.font());
    return QSize(std::max(16, fm.horizontalAdvance(QString::number(*count_)) + 10), 16);
}

void ChangeIndicatorDot::paintEvent(QPaintEvent*) {
    const QColor brand = appTheme(this).colors.roles().brand();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (showsNumber()) {
        paintNumberBadge(p, QRectF(rect()), *count_, brand, Qt::white);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(brand);
    p.drawEllipse(QRectF(4, 4, 8, 8));
}

DefaultVaultDotGutter::DefaultVaultDotGutter(bool showDot, QWidget* parent) : QWidget(parent), showDot_(showDot) {
    setObjectName(QStringLiteral("default_vault_gutter"));
    setFixedWidth(11);
    if (showDot)
        setToolTip(Translate(QStringLiteral("lblDefaultRepository")));
}

void DefaultVaultDotGutter::paintEvent(QPaintEvent*) {
    if (!showDot_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(appTheme(this).colors.roles().accentTeal());
    p.drawEllipse(QRectF(0, (height() - 6) / 2.0, 6, 6));
}

MobileSectionTrailingIndicator::MobileSectionTrailingIndicator(QString route, QWidget* parent)
    : QWidget(parent), route_(std::move(route)) {
    setObjectName(QStringLiteral("section_trailing_indicator"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MobileSectionTrailingIndicator::setChanges(const QHash<QString, int>& changes) {
    count_ = changes.value(route_, 0);
    updateGeometry();
    update();
}

MobileSectionTrailingIndicator::Marker MobileSectionTrailingIndicator::marker() const {
    if (count_ < 1)
        return Marker::none;
    return route_ == QLatin1String(kCustomFieldsRoute) ? Marker::number : Marker::dot;
}

QSize MobileSectionTrailingIndicator::sizeHint() const {
    switch (marker()) {
    case Marker::none:
        return QSize(24, 24);
    case Marker::dot:
        return QSize(16 + 8 + 24, 24);
    case Marker::number:
        return QSize(
            std::max(16,
                     QFontMetrics(WTextStyle{11, 600, 1.2}.font()).horizontalAdvance(QString::number(count_)) + 10) +
                8 + 24,
            24);
    }
    return {};
}

void MobileSectionTrailingIndicator::paintEvent(QPaintEvent*) {
    const WSemanticColors& c = appTheme(this).colors;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int chevronX = width() - 24;
    if (marker() == Marker::number) {
        paintNumberBadge(p, QRectF(0, 4, chevronX - 8, 16), count_, c.roles().brand(), c.textStrong);
    } else if (marker() == Marker::dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.roles().brand());
        p.drawEllipse(QRectF(4, 8, 8, 8));
    }
    p.drawPixmap(chevronX, 0, IconRegistry::pixmap(kChevron, 24, c.iconPrimary, devicePixelRatioF()));
}

ReleaseNoteChip::ReleaseNoteChip(QString label, QColor background, QColor text, bool struckThrough, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), background_(std::move(background)), text_(std::move(text)),
      struck_(struckThrough) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReleaseNoteChip::sizeHint() const {
    const QFontMetrics fm(WTextStyle{12, 500, 1.35}.font());
    return QSize(fm.horizontalAdvance(label_) + 20, fm.height() + 8);
}

void ReleaseNoteChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(path, background_);
    QFont f = WTextStyle{12, 500, 1.35}.font();
    f.setStrikeOut(struck_);
    p.setFont(f);
    p.setPen(text_);
    p.drawText(rect(), Qt::AlignCenter, label_);
}

Opacitycon::Opacitycon(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("opacitycon"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!config_.tooltip.isEmpty())
        setToolTip(config_.tooltip);
}

QSize Opacitycon::sizeHint() const {
    const QMargins o = config_.outerPadding, i = config_.innerPadding;
    return QSize(config_.size + o.left() + o.right() + i.left() + i.right(),
                 config_.size + o.top() + o.bottom() + i.top() + i.bottom());
}

QColor Opacitycon::currentBackground() const {
    const bool dark = themeDataOf(this).brightness == Brightness::dark;
    const QColor base = config_.background.value_or(withAlpha(config_.color, dark ? 0.15 : 0.10));
    if (!hovered_)
        return base;
    return blend(withAlpha(dark ? QColor(Qt::white) : QColor(Qt::black), 0.10), base);
}

void Opacitycon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = rect().marginsRemoved(config_.outerPadding);
    QPainterPath path;
    path.addRoundedRect(QRectF(box), 3, 3);
    p.fillPath(path, currentBackground());
    const QRect glyph = box.marginsRemoved(config_.innerPadding);
    p.drawPixmap(glyph.topLeft(), IconRegistry::pixmap(config_.icon, config_.size, config_.color, devicePixelRatioF()));
}

void Opacitycon::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void Opacitycon::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

UrlSchemeWarningIcon::UrlSchemeWarningIcon(QLineEdit* field, QWidget* parent) : QWidget(parent), field_(field) {
    setObjectName(QStringLiteral("url_scheme_warning"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (field)
        connect(field, &QLineEdit::textChanged, this, [this] { sync(); });
    sync();
}

bool UrlSchemeWarningIcon::isInsecure(const QString& address) {
    static const QRegularExpression plain(QStringLiteral("^\\s*http://"), QRegularExpression::CaseInsensitiveOption);
    return plain.match(address).hasMatch();
}

void UrlSchemeWarningIcon::sync() {
    shown_ = field_ && isInsecure(field_->text());
    setToolTip(shown_ ? Translate(QStringLiteral("lblUrlNotSecureConsiderUsingHttps")) : QString());
    setCursor(shown_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

QSize UrlSchemeWarningIcon::sizeHint() const {
    return shown_ ? QSize(20, 20) : QSize(0, 0);
}

void UrlSchemeWarningIcon::paintEvent(QPaintEvent*) {
    if (!shown_)
        return;
    QPainter p(this);
    p.drawPixmap(0, (height() - 20) / 2,
                 IconRegistry::pixmap(kUrlWarning, 20, appTheme(this).colors.iconCaution, devicePixelRatioF()));
}

void UrlSchemeWarningIcon::mouseReleaseEvent(QMouseEvent*) {
    // The tooltip also opens on a tap.
    if (shown_)
        QToolTip::showText(mapToGlobal(QPoint(0, height())), toolTip(), this);
}

namespace {
class NoCamera final : public CameraService {
public:
    QCoro::Task<CameraPermission> status() override { co_return CameraPermission::unavailable; }
    QCoro::Task<CameraPermission> request() override { co_return CameraPermission::unavailable; }
    void openPermissionSettings(std::function<void()>) override {}
    QWidget* createScannerView(std::function<void(const QStringList&)>) override { return nullptr; }
};
} // namespace

CameraService& CameraService::platform() {
    static NoCamera none;
    return none;
}

StrovaneMobileScanner::StrovaneMobileScanner(std::function<void(const QStringList&)> onDetect, CameraService* camera,
                                             QWidget* parent)
    : QWidget(parent), camera_(camera ? camera : &CameraService::platform()), onDetect_(std::move(onDetect)) {
    setObjectName(QStringLiteral("code_scanner"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    handleCameraPermission();
}

QCoro::Task<void> StrovaneMobileScanner::handleCameraPermission() {
    QPointer<StrovaneMobileScanner> self(this);
    CameraService* camera = camera_;
    auto reading = camera->status();
    CameraPermission state = co_await std::move(reading);
    if (!self)
        co_return;
    // A permanently refused or missing camera is not asked for again.
    if (state == CameraPermission::denied) {
        auto asking = camera->request();
        state = co_await std::move(asking);
        if (!self)
            co_return;
    }
    granted_ = state == CameraPermission::granted;
    rebuild();
}

void StrovaneMobileScanner::rebuild() {
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = granted_ ? camera_->createScannerView(onDetect_) : nullptr;
    if (!content_) {
        auto* panel = new QWidget(this);
        panel->setObjectName(QStringLiteral("camera_permission_panel"));
        panel->setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(panel);
        column->addStretch(1);
        auto* text = new QLabel(
            Translate(QStringLiteral("PleaseEnableCameraPermissionInYourPhoneSettingsToUseThisFeature")), panel);
        text->setObjectName(QStringLiteral("camera_permission_text"));
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(WTextStyle{14, 400, 1.35}.font());
        column->addWidget(text);
        column->addSpacing(10);
        auto* settings = new QPushButton(Translate(QStringLiteral("lblGoToSettings")), panel);
        settings->setObjectName(QStringLiteral("camera_settings_button"));
        settings->setCursor(Qt::PointingHandCursor);
        settings->setFlat(true);
        QPointer<StrovaneMobileScanner> self(this);
        connect(settings, &QPushButton::clicked, this, [self] {
            if (!self)
                return;
            self->camera_->openPermissionSettings([self] {
                if (self)
                    self->handleCameraPermission();
            });
        });
        column->addWidget(settings, 0, Qt::AlignHCenter);
        column->addStretch(1);
        if (ThemeScope::of(this)) {
            const WSemanticColors& c = appTheme(this).colors;
            panel->setStyleSheet(
                QStringLiteral("#camera_permission_panel{background:%1;}#camera_permission_text{color:%2;}"
                               "#camera_settings_button{color:%3;border:none;padding:6px 12px;}")
                    .arg(c.backgroundPanel.name(), c.textPrimary.name(), c.textBrand.name()));
        }
        content_ = panel;
    } else {
        content_->setParent(this);
    }
    layout()->addWidget(content_);
    content_->show();
}

} // namespace strovane
