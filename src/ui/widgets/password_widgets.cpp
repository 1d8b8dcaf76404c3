#include "ui/widgets/password_widgets.h"

#include "core/i18n/translate.h"
#include "core/theme/theme_helper.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/desktop_form_helper.h"
#include "ui/widgets/w_bottom_sheet.h"
#include "ui/widgets/w_button.h"
#include "ui/widgets/w_icon_button.h"
#include "ui/widgets/w_markdown.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace strovane {

using biz::PasswordQualityEstimator;

PasswordStrengthBar::PasswordStrengthBar(PasswordQualityEstimator estimate, QWidget* parent)
    : QWidget(parent), estimate_(estimate) {
    setObjectName(QStringLiteral("password_strength_bar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PasswordStrengthBar::setEstimate(PasswordQualityEstimator estimate) {
    estimate_ = estimate;
    update();
}

std::array<bool, 5> PasswordStrengthBar::litSegments(PasswordQualityEstimator estimate) {
    const int v = biz::PasswordQualityEstimatorHelper::getIntValue(estimate);
    const bool forbidden = estimate == PasswordQualityEstimator::forbidden;
    return {true, forbidden || v > 3, forbidden || v > 4, forbidden || v > 5, forbidden || v > 6};
}

QColor PasswordStrengthBar::strengthColor(PasswordQualityEstimator estimate, const QWidget* themed) {
    const WSemanticColors& c = appTheme(themed).colors;
    switch (estimate) {
    case PasswordQualityEstimator::popularPassword:
    case PasswordQualityEstimator::forbidden:
    case PasswordQualityEstimator::veryWeak:
        return QColor::fromRgba(0xFFD30909);
    case PasswordQualityEstimator::weak:
        return c.iconWarning;
    case PasswordQualityEstimator::good:
        return c.iconCaution;
    case PasswordQualityEstimator::strong:
    case PasswordQualityEstimator::veryStrong:
    case PasswordQualityEstimator::perfect:
        return c.iconSuccess;
    default:
        return c.textTertiary;
    }
}

QString PasswordStrengthBar::label() const {
    const QString key = biz::PasswordQualityEstimatorHelper::getStringValue(estimate_);
    return key.isEmpty() ? QString() : Translate(key);
}

QSize PasswordStrengthBar::sizeHint() const {
    const QFontMetrics fm(WTextStyle{12, 400, 1.35}.font());
    // 10 above, the 5-pixel segments with 2 around, 5, the label, 10 below.
    return QSize(200, 10 + 9 + 5 + fm.height() + 10);
}

void PasswordStrengthBar::paintEvent(QPaintEvent*) {
    const AppThemeData& t = themeDataOf(this);
    const QColor on = strengthColor(estimate_, this);
    const QColor off = t.dividerColor;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF row(15, 10, width() - 15 - 10, 9);
    const double w = row.width() / 5;
    const auto lit = litSegments(estimate_);
    for (int i = 0; i < 5; ++i)
        p.fillRect(QRectF(row.left() + i * w + 2, row.top() + 2, w - 4, 5), lit[static_cast<size_t>(i)] ? on : off);
    QFont font = WTextStyle{12, 400, 1.35}.font();
    font.setItalic(true);
    p.setFont(font);
    p.setPen(t.appTheme.colors.textDisabled);
    p.drawText(QRectF(15, row.bottom() + 5, width() - 25, p.fontMetrics().height()), Qt::AlignRight | Qt::AlignVCenter,
               label());
}

const std::array<PatternCharacterClass, 20>& patternCharacterClasses() {
    static const std::array<PatternCharacterClass, 20> table{{
        {QLatin1Char('a'), "lblLowerCaseAlphanumeric"},
        {QLatin1Char('A'), "lblMixedCaseAlphanumeric"},
        {QLatin1Char('b'), "lblBrackets"},
        {QLatin1Char('c'), "lblLowerCaseConsonant"},
        {QLatin1Char('C'), "lblMixedCaseConsonant"},
        {QLatin1Char('d'), "lblDigits"},
        {QLatin1Char('h'), "lblLowerCaseHexCharacter"},
        {QLatin1Char('H'), "lblUpperCaseHexCharacter"},
        {QLatin1Char('l'), "lblLowerCaseLetter"},
        {QLatin1Char('L'), "lblMixedCaseLetter"},
        {QLatin1Char('p'), "lblPunctuation"},
        {QLatin1Char('s'), "lblPrintable7BitSpecialCharacter"},
        {QLatin1Char('S'), "lblPrintable7BitAscii"},
        {QLatin1Char('u'), "lblUpperCaseLetter"},
        {QLatin1Char('U'), "lblUpperCaseAlphanumeric"},
        {QLatin1Char('v'), "lblLowerCaseVowel"},
        {QLatin1Char('V'), "lblMixedCaseVowel"},
        {QLatin1Char('x'), "lblHighAnsi"},
        {QLatin1Char('z'), "lblUpperCaseConsonant"},
        {QLatin1Char('Z'), "lblUpperCaseVowel"},
    }};
    return table;
}

namespace {

// The documentation link: underlined caption and an outward glyph, a hand over it.
class DocumentationLink : public QWidget {
public:
    DocumentationLink(double size, std::function<void()> onOpen, QWidget* parent)
        : QWidget(parent), size_(size), onOpen_(std::move(onOpen)) {
        setObjectName(QStringLiteral("pwgen_pattern_learn_more_link"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(Translate(QStringLiteral("lblLearnMore")));
        setAccessibleDescription(QStringLiteral("link"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return QSize(fm.horizontalAdvance(Translate(QStringLiteral("lblLearnMore"))) + 4 + static_cast<int>(size_) + 2,
                     std::max(fm.height(), static_cast<int>(size_)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor teal = appTheme(this).colors.roles().accentTeal();
        QPainter p(this);
        QFont f = font();
        f.setUnderline(true);
        p.setFont(f);
        p.setPen(teal);
        const QString text = Translate(QStringLiteral("lblLearnMore"));
        const int w = p.fontMetrics().horizontalAdvance(text);
        p.drawText(QRect(0, 0, w, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        p.drawPixmap(w + 4, (height() - static_cast<int>(size_)) / 2,
                     IconRegistry::pixmap(WIcon{60335}, static_cast<int>(size_), teal, devicePixelRatioF()));
        if (hasFocus()) {
            p.setPen(QPen(appTheme(this).colors.borderFocus, 1));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (rect().contains(e->position().toPoint()) && onOpen_)
            onOpen_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) && onOpen_)
            onOpen_();
        else
            QWidget::keyPressEvent(e);
    }

private:
    double size_;
    std::function<void()> onOpen_;
};

QFont sized(double size, int weight, const QString& family = {}) {
    QFont f = WTextStyle(std::round(size), weight, 1.35).font();
    if (!family.isEmpty()) {
        f.setFamilies({family, QStringLiteral("Consolas"), QStringLiteral("Menlo"), QStringLiteral("monospace")});
        f.setStyleHint(QFont::Monospace);
    }
    return f;
}

} // namespace

PatternSyntaxHelpBody::PatternSyntaxHelpBody(double textSize, QUrl documentation,
                                             std::function<void(const QUrl&)> openUrl, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("pattern_syntax_help"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* description = new QLabel(Translate(QStringLiteral("PatternModeDescription")), this);
    description->setObjectName(QStringLiteral("pattern_description"));
    description->setWordWrap(true);
    description->setFont(sized(textSize, 400));
    column->addWidget(description);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(2);
    const QFont mono = sized(textSize, 600, QStringLiteral("Cascadia Code"));
    // The characters share one column, so the descriptions line up.
    const int characterWidth = QFontMetrics(mono).horizontalAdvance(QStringLiteral("W  "));
    for (const PatternCharacterClass& k : patternCharacterClasses()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        auto* character = new QLabel(QString(k.character), this);
        character->setObjectName(QStringLiteral("pattern_character"));
        character->setFont(mono);
        character->setFixedWidth(characterWidth);
        line->addWidget(character);
        auto* row = new QLabel(Translate(QString::fromLatin1(k.key)), this);
        row->setObjectName(QStringLiteral("pattern_row"));
        row->setFont(sized(textSize, 400));
        row->setProperty("patternCharacter", QString(k.character));
        line->addWidget(row, 1);
        rows->addLayout(line);
    }
    column->addLayout(rows);
    auto open = [documentation, openUrl] {
        if (!isOpenableLink(documentation))
            return;
        if (openUrl)
            openUrl(documentation);
        else
            QDesktopServices::openUrl(documentation);
    };
    link_ = new DocumentationLink(textSize, open, this);
    link_->setFont(sized(textSize, 400));
    column->addWidget(link_);
}

void PatternSyntaxHelpBody::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    applyColours();
}

void PatternSyntaxHelpBody::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && isVisible())
        applyColours();
}

void PatternSyntaxHelpBody::applyColours() {
    if (!ThemeScope::of(this))
        return;
    const WSemanticColors& c = appTheme(this).colors;
    setStyleSheet(QStringLiteral("#pattern_description,#pattern_character{color:%1;}#pattern_row{color:%2;}")
                      .arg(c.textPrimary.name(), c.textSecondary.name()));
}

QCoro::Task<void> showPatternSyntaxHelpDialog(QWidget* context, QUrl documentation) {
    auto* body = new PatternSyntaxHelpBody(13, documentation);
    DesktopFormHelper::DynamicOptions options;
    options.width = 520;
    options.buttons = std::vector<QWidget*>{};
    DesktopFormHelper helper;
    auto shown = helper.showFormDynamic(context, Translate(QStringLiteral("lblPatternSyntax")), body, options);
    co_await std::move(shown);
}

QCoro::Task<void> showPatternSyntaxHelpSheet(QWidget* context, QUrl documentation) {
    auto* body = new PatternSyntaxHelpBody(14, documentation);
    WBottomSheetConfig config;
    config.content = body;
    config.titleKey = QStringLiteral("lblPatternSyntax");
    config.showCloseButton = true;
    auto shown = WBottomSheet::show(context, config);
    co_await std::move(shown);
}

VaultEmptyStateCard::VaultEmptyStateCard(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("vault_empty_state"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

bool VaultEmptyStateCard::showsSlimForm() const {
    // Until laid out the width is unknown: the full form, unless slim is asked for.
    return config_.isSlim || (sized_ && width() < kSlimBelow);
}

VaultEmptyStateCard::Margins VaultEmptyStateCard::marginsAt(int width) {
    const double t = std::clamp((width - 180) / 100.0, 0.0, 1.0);
    return {12 + 12 * t, 10 * t, 8 + 16 * t};
}

QString VaultEmptyStateCard::description() const {
    return Translate(config_.offline ? QStringLiteral("NoAccessibleVaultNoActionDescription")
                                     : QStringLiteral("NoAccessibleVaultBrowseDescription"));
}

QWidget* VaultEmptyStateCard::addButton() const {
    return findChild<QWidget*>(QStringLiteral("vault_empty_add"));
}

QWidget* VaultEmptyStateCard::browseButton() const {
    return findChild<QWidget*>(QStringLiteral("vault_empty_browse"));
}

QSize VaultEmptyStateCard::sizeHint() const {
    const int w = config_.isSlim ? 72 : 280;
    return QSize(w, heightForWidth(w));
}

QSize VaultEmptyStateCard::minimumSizeHint() const {
    return QSize(0, content_ ? content_->minimumSizeHint().height() : 0);
}

int VaultEmptyStateCard::heightForWidth(int width) const {
    if (!content_)
        return 0;
    return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
}

void VaultEmptyStateCard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    sized_ = true;
    if (!config_.disconnected && showsSlimForm() != slimShown_)
        rebuild();
    else if (!config_.disconnected && !slimShown_ && content_)
        static_cast<QVBoxLayout*>(content_->layout())->setContentsMargins(QMargins() + int(marginsAt(width()).outer));
}

void VaultEmptyStateCard::rebuild() {
    if (content_) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    if (config_.disconnected) {
        setFixedSize(0, 0);
        return;
    }
    slimShown_ = showsSlimForm();
    content_ = slimShown_ ? buildSlim() : buildFull();
    layout()->addWidget(content_);
    updateGeometry();
}

namespace {

class IconTile : public QWidget {
public:
    IconTile(int side, int radius, int glyph, QWidget* parent)
        : QWidget(parent), side_(side), radius_(radius), glyph_(glyph) {
        setObjectName(QStringLiteral("vault_empty_icon"));
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const WSemanticColors& c = appTheme(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius_, radius_);
        p.fillPath(path, c.roles().surfaceSunken());
        p.drawPixmap((side_ - glyph_) / 2, (side_ - glyph_) / 2,
                     IconRegistry::pixmap(WIcon{60927}, glyph_, c.iconSecondary, devicePixelRatioF()));
    }

private:
    int side_, radius_, glyph_;
};

} // namespace

QWidget* VaultEmptyStateCard::buildFull() {
    const WSemanticColors& c = appTheme(parentWidget() ? parentWidget() : this).colors;
    const Margins m = marginsAt(std::max(width(), kSlimBelow));
    auto* box = new QWidget(this);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(QMargins() + int(m.outer));
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setAlignment(Qt::AlignHCenter);
    auto* tile = new IconTile(56, 10, 26, box);
    column->addWidget(tile, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    auto* title = new QLabel(Translate(QStringLiteral("NoAccessibleVault")), box);
    title->setObjectName(QStringLiteral("vault_empty_title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setFont(WTextStyle{14, 600, 1.35}.font());
    title->setStyleSheet(QStringLiteral("color:%1;").arg(c.textPrimary.name()));
    column->addWidget(title);
    column->addSpacing(8);
    auto* text = new QLabel(description(), box);
    text->setObjectName(QStringLiteral("vault_empty_description"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(WTextStyle{13, 400, 1.5}.font());
    text->setStyleSheet(QStringLiteral("color:%1;").arg(c.textSecondary.name()));
    text->setContentsMargins(int(m.description), 0, int(m.description), 0);
    column->addWidget(text);
    if (!config_.offline) {
        const bool canAdd = config_.addVaults && config_.onAddVault;
        auto* buttons = new QVBoxLayout;
        buttons->setContentsMargins(int(m.buttons), 0, int(m.buttons), 0);
        buttons->setSpacing(0);
        if (canAdd) {
            buttons->addSpacing(10);
            auto* add = new WButton({Translate(QStringLiteral("lblAddRepository")), config_.onAddVault,
                                     WButtonStyle::primary, WButtonSize::standard, WIcon{59654}, true},
                                    box);
            add->setObjectName(QStringLiteral("vault_empty_add"));
            buttons->addWidget(add);
        }
        buttons->addSpacing(canAdd ? 8 : 10);
        QWidget* browse = nullptr;
        if (canAdd)
            browse =
                new WStyledButton(WStyledButton::text(), ButtonContent(Translate(QStringLiteral("lblBrowseAllVaults"))),
                                  config_.onBrowseVaults, box);
        else
            browse = new WButton({Translate(QStringLiteral("lblBrowseAllVaults")), config_.onBrowseVaults,
                                  WButtonStyle::primary, WButtonSize::standard, WIcon{60086}, true},
                                 box);
        browse->setObjectName(QStringLiteral("vault_empty_browse"));
        buttons->addWidget(browse);
        column->addLayout(buttons);
    }
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    auto* limit = new QWidget(box);
    limit->setMaximumWidth(320);
    limit->setLayout(column);
    centred->addWidget(limit, 100);
    centred->addStretch(1);
    outer->addLayout(centred);
    return box;
}

QWidget* VaultEmptyStateCard::buildSlim() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 16, 0, 16);
    column->setSpacing(0);
    auto* tile = new IconTile(40, 8, 20, box);
    tile->setToolTip(description());
    column->addWidget(tile, 0, Qt::AlignHCenter);
    if (!config_.offline) {
        if (config_.addVaults && config_.onAddVault) {
            column->addSpacing(8);
            auto* add = new WIconButton(
                {Translate(QStringLiteral("lblAddRepository")), config_.onAddVault, WIcon{59654}, 16, std::nullopt},
                box);
            add->setObjectName(QStringLiteral("vault_empty_add"));
            column->addWidget(add, 0, Qt::AlignHCenter);
        }
        column->addSpacing(8);
        auto* browse = new WIconButton(
            {Translate(QStringLiteral("lblBrowseAllVaults")), config_.onBrowseVaults, WIcon{60086}, 16, std::nullopt},
            box);
        browse->setObjectName(QStringLiteral("vault_empty_browse"));
        column->addWidget(browse, 0, Qt::AlignHCenter);
    }
    return box;
}

} // namespace strovane
