// Renders every control of the theme kit, light and dark, into PNG files for review.
// Usage: ui_gallery <output folder> [scene ...]

#include "core/i18n/app_localizations.h"
#include "core/i18n/locale_helper.h"
#include "core/rx/ref_holder.h"
#include "core/rx/rx.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_providers.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/avatars.h"
#include "ui/widgets/desktop_form_helper.h"
#include "ui/widgets/desktop_tab_bar.h"
#include "ui/widgets/entry_tags_filter_button.h"
#include "ui/widgets/password_widgets.h"
#include "ui/widgets/showcase_anchor.h"
#include "ui/widgets/skeletons.h"
#include "ui/widgets/small_widgets.h"
#include "ui/widgets/w_bottom_sheet.h"
#include "ui/widgets/w_button.h"
#include "ui/widgets/w_dropdown.h"
#include "ui/widgets/w_dropdown_variants.h"
#include "ui/widgets/w_icon_button.h"
#include "ui/widgets/w_markdown.h"
#include "ui/widgets/w_popup_menu.h"
#include "ui/widgets/w_script_field_tile.h"
#include "ui/widgets/w_split_filled_button.h"
#include "ui/widgets/w_text_field.h"
#include "ui/widgets/w_tooltip.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <functional>
#include <map>

using namespace strovane;

namespace {

struct Scene {
    QSize size;
    std::function<void(QWidget* page)> build;
    // Runs after the page is shown (opens menus, hovers ...).
    std::function<void(QWidget* page)> after;
};

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(WTextStyle{12, 600, 1.3}.font());
    label->setStyleSheet(QStringLiteral("color:%1;").arg(appTheme(parent).colors.textSecondary.name()));
    return label;
}

void wait(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void hover(QWidget* w) {
    QEnterEvent enter(QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), w->mapToGlobal(QPointF(4, 4)));
    QApplication::sendEvent(w, &enter);
}

// A tour with one step whose anchor is the last one attached.
class GalleryTour : public ShowcaseRegistryInterface {
public:
    void attach(ShowcaseId, ShowcaseAnchorHandle* a) override { last_ = a; }
    void detach(ShowcaseId, ShowcaseAnchorHandle* a) override {
        if (last_ == a)
            last_ = nullptr;
    }
    bool isVisibleFor(ShowcaseId, const ShowcaseAnchorHandle* a) const override { return a == last_; }
    void complete(ShowcaseId) override {}

private:
    ShowcaseAnchorHandle* last_ = nullptr;
};

QLabel* text(const QString& s, QWidget* page, int size = 13) {
    auto* label = new QLabel(s, page);
    label->setFont(WTextStyle(size, 400, 1.35).font());
    label->setStyleSheet(QStringLiteral("color:%1;").arg(appTheme(page).colors.textPrimary.name()));
    return label;
}

WDropdownMenuEntry choice(const char* value, const char* label) {
    WDropdownMenuEntry e;
    e.value = QString::fromUtf8(value);
    e.label = QString::fromUtf8(label);
    return e;
}

void addKitScenes(std::map<QString, Scene>& s) {
    s["dropdown_variants"] = {
        QSize(560, 560),
        [](QWidget* page) {
            auto* col = new QVBoxLayout(page);
            col->setContentsMargins(4, 4, 4, 4);
            WMultiSelectDropdown::Config multi;
            multi.label = QStringLiteral("Privilege elevations");
            multi.entries = {choice("db", "Database administrators"), choice("net", "Network operators"),
                             choice("help", "Help desk"), choice("audit", "Auditors")};
            multi.selectedValues = {QStringLiteral("db"), QStringLiteral("help"), QStringLiteral("audit")};
            WMultiSelectDropdown::Config all = multi;
            all.label = QStringLiteral("Recipients");
            all.selectedValues = {QStringLiteral("__ALL_ITEMS__"), QStringLiteral("db"), QStringLiteral("net"),
                                  QStringLiteral("help"), QStringLiteral("audit")};
            col->addWidget(new WMultiSelectDropdown(all, page));
            WInlineSearchDropdown::Config inl;
            inl.entries = {choice("eu-west", "Europe (West)"), choice("us-east", "United States (East)")};
            inl.text = QStringLiteral("eu-west");
            col->addWidget(new WInlineSearchDropdown(inl, page));
            WRemoteSearchDropdown::Config remote;
            remote.hint = QStringLiteral("Search a logo by its name");
            auto* r = new WRemoteSearchDropdown(remote, page);
            auto* rowBox = new QWidget(page);
            auto* row = new QVBoxLayout(rowBox);
            row->setContentsMargins(20, 5, 20, 5);
            row->addWidget(r);
            col->addWidget(rowBox);
            auto* m = new WMultiSelectDropdown(multi, page);
            m->setObjectName(QStringLiteral("multi"));
            col->addWidget(m);
            col->addStretch(1);
        },
        [](QWidget* page) {
            page->findChild<WMultiSelectDropdown*>(QStringLiteral("multi"))->toggleMenu();
        }};
    s["callout"] = {QSize(560, 300),
                    [](QWidget* page) {
                        static GalleryTour tour;
                        auto* row = new QHBoxLayout(page);
                        row->setContentsMargins(24, 24, 24, 24);
                        auto* target = new WButton({QStringLiteral("Vaults"), [] {}, WButtonStyle::secondary}, page);
                        target->setObjectName(QStringLiteral("target"));
                        row->addWidget(target, 0, Qt::AlignTop);
                        row->addStretch(1);
                        auto* side = new WButton({QStringLiteral("Account"), [] {}, WButtonStyle::secondary}, page);
                        side->setObjectName(QStringLiteral("side"));
                        row->addWidget(side, 0, Qt::AlignBottom);
                    },
                    [](QWidget* page) {
                        static GalleryTour below, left;
                        ShowcaseAnchor::attach(page->findChild<QWidget*>(QStringLiteral("target")),
                                               {ShowcaseId::vault,
                                                QStringLiteral("Your vaults are listed here. Pick one to see its "
                                                               "entries."),
                                                CalloutArrowSide::top, 280, &below, nullptr});
                        ShowcaseAnchor::attach(page->findChild<QWidget*>(QStringLiteral("side")),
                                               {ShowcaseId::account,
                                                QStringLiteral("Sign out and switch accounts here."),
                                                CalloutArrowSide::right, 240, &left, nullptr});
                        wait(450);
                    }};
    s["tab_bar"] = {QSize(560, 300),
                    [](QWidget* page) {
                        auto* col = new QVBoxLayout(page);
                        col->setContentsMargins(16, 16, 16, 16);
                        col->setSpacing(16);
                        std::vector<QWidget*> pages;
                        for (const char* body : {"Host, port and credentials of the session.", "One-time password.",
                                                 "Assets", "Attachments of the entry."}) {
                            auto* label = text(QString::fromUtf8(body), page);
                            label->setContentsMargins(10, 12, 10, 0);
                            pages.push_back(label);
                        }
                        auto* bar =
                            new DesktopCustomTabBar({QStringLiteral("General"), QStringLiteral("One-time password"),
                                                     QStringLiteral("Assets"), QStringLiteral("Attachments")},
                                                    pages, false, page);
                        bar->setCurrentIndex(1);
                        col->addWidget(bar);
                        auto* group = new DesktopCustomToggleButtonGroup(
                            {QStringLiteral("Form"), QStringLiteral("Basic authentication"), QStringLiteral("None")},
                            [](int) {}, 1, page);
                        col->addWidget(group, 0, Qt::AlignLeft);
                        col->addStretch(1);
                    },
                    {}};
    s["tag_filter"] = {QSize(460, 420),
                       [](QWidget* page) {
                           auto* row = new QHBoxLayout(page);
                           row->setContentsMargins(24, 16, 24, 24);
                           row->addStretch(1);
                           auto* b = new EntryTagsFilterButton(
                               {QStringLiteral("production"), QStringLiteral("Linux"), QStringLiteral("eu-west"),
                                QStringLiteral("a-tag-name-that-is-far-too-long-for-one-line-of-the-panel")},
                               {QStringLiteral("Linux")}, [](const QStringList&) {}, page);
                           b->setObjectName(QStringLiteral("tags"));
                           row->addWidget(b, 0, Qt::AlignTop);
                       },
                       [](QWidget* page) {
                           page->findChild<EntryTagsFilterButton*>(QStringLiteral("tags"))->toggle();
                       }};
    s["script_tile"] = {QSize(560, 300),
                        [](QWidget* page) {
                            auto* col = new QVBoxLayout(page);
                            col->setContentsMargins(16, 16, 16, 16);
                            auto* doc = new QTextDocument(page);
                            doc->setPlainText(QStringLiteral(
                                "<# Connects the VPN before the session #>\nparam([string]$Name = \"corp\")\n"
                                "if (-not (Get-VpnConnection -Name $Name)) {\n    Write-Error \"No VPN $Name\" # stop\n"
                                "    exit 1\n}\nrasdial $Name $true"));
                            WScriptFieldTile::Config cfg;
                            cfg.document = doc;
                            col->addWidget(new WScriptFieldTile(cfg, page));
                            col->addStretch(1);
                        },
                        {}};
    s["small_widgets"] = {
        QSize(620, 380),
        [](QWidget* page) {
            auto* grid = new QGridLayout(page);
            grid->setContentsMargins(24, 24, 24, 24);
            grid->setHorizontalSpacing(16);
            grid->setVerticalSpacing(10);
            const WSemanticColors& c = appTheme(page).colors;
            grid->addWidget(caption(QStringLiteral("header"), page), 0, 0);
            grid->addWidget(new SectionHeader(QStringLiteral("CONNECTION"), c.textSecondary, 13, 700, page), 0, 1);
            grid->addWidget(caption(QStringLiteral("changes"), page), 1, 0);
            auto* changes = new QHBoxLayout;
            changes->setSpacing(14);
            changes->addWidget(new ChangeIndicatorDot(std::nullopt, page));
            changes->addWidget(new ChangeIndicatorDot(3, page));
            auto* custom = new MobileSectionTrailingIndicator(QStringLiteral("entries/custom-fields"), page);
            custom->setChanges({{QStringLiteral("entries/custom-fields"), 2}});
            changes->addWidget(custom);
            auto* otp = new MobileSectionTrailingIndicator(QStringLiteral("entries/otp"), page);
            otp->setChanges({{QStringLiteral("entries/otp"), 1}});
            changes->addWidget(otp);
            changes->addWidget(new DefaultVaultDotGutter(true, page));
            changes->addWidget(text(QStringLiteral("Default vault"), page));
            changes->addStretch(1);
            grid->addLayout(changes, 1, 1);
            grid->addWidget(caption(QStringLiteral("chips"), page), 2, 0);
            auto* chips = new QHBoxLayout;
            chips->addWidget(
                new ReleaseNoteChip(QStringLiteral("Old name"), c.fillDisabled, c.textTertiary, true, page));
            chips->addWidget(
                new ReleaseNoteChip(QStringLiteral("New name"), c.accentBrand100, c.textBrand, false, page));
            chips->addWidget(new Opacitycon({WIcon{59706}, c.brandPrimary}, page));
            auto* hovered = new Opacitycon(
                {WIcon{0xEB46}, c.iconCaution, std::nullopt, QString(), {2, 0, 2, 0}, {2, 2, 2, 2}, 18}, page);
            hovered->setObjectName(QStringLiteral("hovered"));
            chips->addWidget(hovered);
            chips->addStretch(1);
            grid->addLayout(chips, 2, 1);
            grid->addWidget(caption(QStringLiteral("address"), page), 3, 0);
            auto* address = new QHBoxLayout;
            auto* field = new QLineEdit(QStringLiteral("http://intranet.example"), page);
            address->addWidget(field);
            address->addWidget(new UrlSchemeWarningIcon(field, page));
            grid->addLayout(address, 3, 1);
            grid->addWidget(caption(QStringLiteral("empty"), page), 4, 0);
            grid->addWidget(new EmptyData(QStringLiteral("No entries"), 80, 16, 1.0, page), 4, 1);
            grid->addWidget(caption(QStringLiteral("scanner"), page), 5, 0);
            auto* scanner = new StrovaneMobileScanner([](const QStringList&) {}, nullptr, page);
            scanner->setFixedHeight(110);
            grid->addWidget(scanner, 5, 1);
            grid->setColumnStretch(1, 1);
        },
        [](QWidget* page) {
            hover(page->findChild<QWidget*>(QStringLiteral("hovered")));
        }};
    s["avatars"] = {
        QSize(520, 160),
        [](QWidget* page) {
            auto* row = new QHBoxLayout(page);
            row->setContentsMargins(24, 24, 24, 24);
            row->setSpacing(16);
            row->addWidget(businessTextAvatar(QStringLiteral("Ann Lee"), std::nullopt, false, {}, 32, 20, 12, page));
            row->addWidget(businessTextAvatar(QStringLiteral("zoé"), std::nullopt, false, {}, 40, 24, 16, page));
            AvatarView::Config disabled;
            disabled.name = QStringLiteral("Ben Ode");
            disabled.enabled = false;
            row->addWidget(new AvatarView(disabled, page));
            AvatarView::Config badge;
            badge.name = QStringLiteral("Ops Vault");
            badge.badge = AvatarView::Badge{WIcon{60187}, QStringLiteral("PAM vault")};
            badge.badgeExtra = 0.2;
            row->addWidget(new AvatarView(badge, page));
            AvatarView::Config icon;
            icon.kind = AvatarView::Kind::icon;
            icon.icon = WIcon{60185};
            row->addWidget(new AvatarView(icon, page));
            row->addWidget(businessTextAvatar(QString(), std::nullopt, false, {}, 32, 20, 12, page));
            row->addWidget(quorlenAvatar(QString(), QStringLiteral("sam@example.org"), {}, 48, 28, 18, page));
            row->addStretch(1);
        },
        {}};
    s["vault_empty"] = {QSize(520, 420),
                        [](QWidget* page) {
                            auto* row = new QHBoxLayout(page);
                            row->setContentsMargins(8, 8, 8, 8);
                            VaultEmptyStateCard::Config full;
                            full.addVaults = true;
                            full.onAddVault = [] {
                            };
                            full.onBrowseVaults = [] {
                            };
                            auto* wide = new VaultEmptyStateCard(full, page);
                            wide->setFixedWidth(280);
                            row->addWidget(wide, 0, Qt::AlignTop);
                            VaultEmptyStateCard::Config narrow = full;
                            narrow.addVaults = false;
                            auto* mid = new VaultEmptyStateCard(narrow, page);
                            mid->setFixedWidth(150);
                            row->addWidget(mid, 0, Qt::AlignTop);
                            VaultEmptyStateCard::Config slim = full;
                            slim.isSlim = true;
                            auto* s2 = new VaultEmptyStateCard(slim, page);
                            s2->setFixedWidth(56);
                            row->addWidget(s2, 0, Qt::AlignTop);
                            row->addStretch(1);
                        },
                        {}};
    s["skeletons"] = {QSize(520, 300),
                      [](QWidget* page) {
                          auto* col = new QVBoxLayout(page);
                          col->setContentsMargins(16, 16, 16, 16);
                          col->addWidget(new ListTileShimmer(true, page));
                          col->addWidget(new ListTileShimmer(false, page));
                          auto* row = new QHBoxLayout;
                          row->addWidget(new AvatarSkeleton(32, page));
                          static ShimmerClock* sweep = new ShimmerClock(1400, qApp);
                          row->addWidget(
                              new ShimmerSkeleton(sweep, 160, 24, 5, ShimmerSkeleton::Shape::rectangle, page));
                          row->addWidget(new ShimmerSkeleton(sweep, 40, 40, 5, ShimmerSkeleton::Shape::circle, page));
                          row->addWidget(new CustomLoadingWidget(page));
                          row->addStretch(1);
                          col->addLayout(row);
                          col->addStretch(1);
                      },
                      {}};
    s["password"] = {QSize(560, 640),
                     [](QWidget* page) {
                         auto* col = new QVBoxLayout(page);
                         col->setContentsMargins(16, 8, 16, 16);
                         col->setSpacing(0);
                         for (auto e : {biz::PasswordQualityEstimator::none, biz::PasswordQualityEstimator::forbidden,
                                        biz::PasswordQualityEstimator::weak, biz::PasswordQualityEstimator::good,
                                        biz::PasswordQualityEstimator::perfect})
                             col->addWidget(new PasswordStrengthBar(e, page));
                         auto* help =
                             new PatternSyntaxHelpBody(13, QUrl(QStringLiteral("https://docs.example/")), {}, page);
                         col->addSpacing(12);
                         col->addWidget(help);
                         col->addStretch(1);
                     },
                     {}};
}

std::map<QString, Scene> scenes() {
    std::map<QString, Scene> s;
    s["buttons"] = {
        QSize(760, 300),
        [](QWidget* page) {
            auto* grid = new QGridLayout(page);
            grid->setContentsMargins(24, 24, 24, 24);
            grid->setHorizontalSpacing(16);
            grid->setVerticalSpacing(12);
            const std::pair<const char*, WButtonStyle> styles[] = {{"primary", WButtonStyle::primary},
                                                                   {"secondary", WButtonStyle::secondary},
                                                                   {"tertiary", WButtonStyle::tertiary}};
            int row = 0;
            for (const auto& [name, style] : styles) {
                grid->addWidget(caption(QString::fromLatin1(name), page), row, 0);
                grid->addWidget(
                    new WButton({.label = QStringLiteral("Save changes"), .onPressed = [] {}, .style = style}, page),
                    row, 1);
                grid->addWidget(new WButton({.label = QStringLiteral("With icon"),
                                             .onPressed = [] {},
                                             .style = style,
                                             .icon = WIcons::refresh},
                                            page),
                                row, 2);
                grid->addWidget(new WButton({.label = QStringLiteral("Disabled"), .style = style}, page), row, 3);
                ++row;
            }
            grid->addWidget(caption(QStringLiteral("theme styles"), page), row, 0);
            auto* bar = new QHBoxLayout;
            bar->setSpacing(8);
            bar->addWidget(new WStyledButton(
                WStyledButton::filled(), ButtonContent(QStringLiteral("Filled")), [] {}, page));
            bar->addWidget(new WStyledButton(
                WStyledButton::filledSecondary(), ButtonContent(QStringLiteral("Secondary")), [] {}, page));
            bar->addWidget(new WStyledButton(
                WStyledButton::outlined(), ButtonContent(QStringLiteral("Outlined")), [] {}, page));
            bar->addWidget(new WStyledButton(
                WStyledButton::text(), ButtonContent(QStringLiteral("Text")), [] {}, page));
            bar->addWidget(new WStyledButton(
                WStyledButton::destructive(), ButtonContent(QStringLiteral("Delete")), [] {}, page));
            bar->addWidget(new WStyledButton(WStyledButton::filled(), ButtonContent(QStringLiteral("Off")), {}, page));
            bar->addStretch(1);
            grid->addLayout(bar, row, 1, 1, 3);
            ++row;
            grid->addWidget(caption(QStringLiteral("centred, wrapping"), page), row, 0);
            auto* wrap = new WButton({.label = QStringLiteral("A long caption that wraps inside its button"),
                                      .onPressed = [] {},
                                      .style = WButtonStyle::secondary,
                                      .centerLabel = true},
                                     page);
            wrap->setFixedWidth(170);
            grid->addWidget(wrap, row, 1);
            grid->setColumnStretch(4, 1);
            grid->setRowStretch(row + 1, 1);
        },
        {}};
    s["icon_buttons"] = {
        QSize(560, 200),
        [](QWidget* page) {
            auto* grid = new QGridLayout(page);
            grid->setContentsMargins(24, 24, 24, 24);
            grid->setHorizontalSpacing(16);
            grid->addWidget(caption(QStringLiteral("icon"), page), 0, 0);
            auto* row = new QHBoxLayout;
            row->addWidget(new WIconButton({QStringLiteral("Close"), [] {}, WIcons::close, 16, {}}, page));
            row->addWidget(new WIconButton(
                {QStringLiteral("Search"), [] {}, WIcons::search, 16, QColor::fromRgba(0xFFFF7717)}, page));
            row->addWidget(new WIconButton({QStringLiteral("Disabled"), {}, WIcons::history, 16, {}}, page));
            row->addWidget(new WIconButton({QStringLiteral("Unknown"), [] {}, WIcon{0xF0001}, 16, {}}, page));
            auto* hovered = new WIconButton({QStringLiteral("Back"), [] {}, WIcons::back, 16, {}}, page);
            hovered->setObjectName(QStringLiteral("hovered"));
            row->addWidget(hovered);
            row->addWidget(new WRefreshButton({[]() -> QCoro::Task<void> { co_return; }, false, 16}, page));
            row->addStretch(1);
            grid->addLayout(row, 0, 1);
            grid->addWidget(caption(QStringLiteral("split"), page), 1, 0);
            auto* split = new QHBoxLayout;
            split->addWidget(new WSplitFilledButton({QStringLiteral("Save"),
                                                     [] {},
                                                     true,
                                                     {{.label = QStringLiteral("Save and close"),
                                                       .onPressed =
                                                           [] {
                                                           }},
                                                      {.label = QStringLiteral("Save as template"),
                                                       .onPressed =
                                                           [] {
                                                           }}}},
                                                    page));
            split->addWidget(new WSplitFilledButton({QStringLiteral("Approve"), [] {}, false, {}}, page));
            split->addWidget(new WFieldSuffixToggleButtons(
                {{QStringLiteral("Text"), QStringLiteral("Sensitive")}, [](int) {}, {false, true}, 8}, page));
            split->addStretch(1);
            grid->addLayout(split, 1, 1);
            grid->addWidget(caption(QStringLiteral("glow"), page), 2, 0);
            auto* glowRow = new QHBoxLayout;
            glowRow->addWidget(new GlowPulseOnEnable(
                new WStyledButton(WStyledButton::filled(), ButtonContent(QStringLiteral("Continue")), [] {}), true, 8));
            glowRow->addStretch(1);
            grid->addLayout(glowRow, 2, 1);
            grid->setColumnStretch(1, 1);
        },
        [](QWidget* page) {
            hover(page->findChild<QWidget*>(QStringLiteral("hovered")));
        }};
    s["text_field"] = {QSize(520, 200),
                       [](QWidget* page) {
                           auto* col = new QVBoxLayout(page);
                           col->setContentsMargins(24, 24, 24, 24);
                           col->setSpacing(12);
                           col->addWidget(new WTextField({QString(),
                                                          QStringLiteral("Name of the data source"),
                                                          WTextStyle{14, 400, 1.35},
                                                          nullptr,
                                                          0,
                                                          {},
                                                          {},
                                                          false}));
                           auto* withActions = new WTextField(
                               {QStringLiteral("Production vault"),
                                QString(),
                                WTextStyle{14, 400, 1.35},
                                nullptr,
                                0,
                                {},
                                {WTextFieldAction::iconAction(
                                     WIcon{59706}, [] {}, QStringLiteral("Save")),
                                 WTextFieldAction::iconAction(WIcons::close, {}, QStringLiteral("Cancel"))},
                                true});
                           col->addWidget(withActions);
                           col->addStretch(1);
                       },
                       {}};
    s["popup_menu"] = {
        QSize(460, 260),
        [](QWidget* page) {
            auto* row = new QHBoxLayout(page);
            row->setContentsMargins(24, 24, 24, 24);
            auto* menu = new WPopupMenu(
                {{},
                 {{.label = QStringLiteral("Copy password"), .onPressed = [] {}, .icon = WIcons::history},
                  {.label = QStringLiteral("Add entry"), .onPressed = [] {}, .icon = WIcon{59654}},
                  {.label = QStringLiteral("Search"), .icon = WIcons::search}},
                 WIcon{59680},
                 16,
                 true,
                 true,
                 {},
                 false,
                 {},
                 0},
                page);
            menu->setObjectName(QStringLiteral("menu"));
            row->addWidget(menu, 0, Qt::AlignTop);
            row->addStretch(1);
        },
        [](QWidget* page) {
            auto* menu = page->findChild<WPopupMenu*>(QStringLiteral("menu"));
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(menu, &key);
        }};
    s["tooltip"] = {QSize(520, 200),
                    [](QWidget* page) {
                        auto* row = new QHBoxLayout(page);
                        row->setContentsMargins(24, 24, 24, 24);
                        auto* chip = new QLabel(QStringLiteral("Hover me"), page);
                        chip->setObjectName(QStringLiteral("chip"));
                        chip->setStyleSheet(QStringLiteral("color:%1;").arg(appTheme(page).colors.textPrimary.name()));
                        WTooltip::attach(chip, {QStringLiteral("A tooltip explains the entry beside it, in two lines "
                                                               "when it is long."),
                                                {}});
                        row->addWidget(chip, 0, Qt::AlignTop);
                        row->addStretch(1);
                    },
                    [](QWidget* page) {
                        hover(page->findChild<QWidget*>(QStringLiteral("chip")));
                        wait(800);
                    }};
    s["dropdown"] = {QSize(520, 380),
                     [](QWidget* page) {
                         auto* col = new QVBoxLayout(page);
                         col->setContentsMargins(4, 4, 4, 4);
                         WDropdown::Config cfg;
                         cfg.label = QStringLiteral("Vault");
                         cfg.isRequired = true;
                         cfg.searchEnabled = true;
                         cfg.value = 2;
                         auto add = [&cfg](QVariant value, const char* label, bool enabled = true) {
                             WDropdownMenuEntry e;
                             e.value = std::move(value);
                             e.label = QString::fromUtf8(label);
                             e.enabled = enabled;
                             cfg.entries.push_back(e);
                         };
                         add(QStringLiteral("DropdownTitle"), "Shared vaults", false);
                         add(1, "Operations");
                         add(2, "Crème de la crème");
                         cfg.entries.push_back(WDropdownSeparator());
                         add(3, "Archived (read only)", false);
                         add(4, "Personal");
                         auto* dropdown = new WDropdown(cfg, page);
                         dropdown->setObjectName(QStringLiteral("dd"));
                         col->addWidget(dropdown);
                         WDropdown::Config empty;
                         empty.label = QStringLiteral("Template");
                         empty.hint = QStringLiteral("lblSelect");
                         col->addWidget(new WDropdown(empty, page));
                         col->addStretch(1);
                     },
                     [](QWidget* page) {
                         page->findChild<WDropdown*>(QStringLiteral("dd"))->toggleMenu();
                     }};
    s["form"] = {QSize(900, 600), [](QWidget*) {},
                 [](QWidget* page) {
                     DesktopFormHelper::OkCancelOptions options;
                     options.showTopClose = true;
                     auto* body = new QLabel(QStringLiteral("Delete the entry \"Production database\"? It moves to "
                                                            "the recycle bin of its vault."));
                     body->setWordWrap(true);
                     body->setStyleSheet(QStringLiteral("color:%1;").arg(appTheme(page).colors.textPrimary.name()));
                     DesktopFormHelper().showOkCancelForm(page, QStringLiteral("lblConfirm"), body, 220, 500, options);
                 }};
    s["markdown"] = {QSize(620, 460),
                     [](QWidget* page) {
                         auto* col = new QVBoxLayout(page);
                         col->setContentsMargins(16, 16, 16, 16);
                         col->addWidget(new WMarkdown(
                             {QStringLiteral("# Runbook\n\nRestart the **gateway** first, then ~~the old proxy~~ "
                                             "the <s>legacy</s> relay. See [the handbook](https://example.org).\n\n"
                                             "- [x] Back up the vault\n- [ ] Rotate the keys\n\n"
                                             "| Host | Port |\n|---|---|\n| db01 | 5432 |\n\n"
                                             "```\nsystemctl restart gateway\n```\n\nInline `code` and $E=mc^2$. "
                                             "<script>alert(1)</script>"),
                              true,
                              {}},
                             page));
                     },
                     {}};
    s["bottom_sheet"] = {QSize(420, 520), [](QWidget*) {},
                         [](QWidget* page) {
                             auto* help = new QLabel(QStringLiteral("A pattern is built from character classes: "
                                                                    "\\u upper case, \\l lower case, \\d digits."));
                             help->setWordWrap(true);
                             help->setFont(WTextStyle{14, 400, 1.35}.font());
                             help->setStyleSheet(
                                 QStringLiteral("color:%1;").arg(appTheme(page).colors.textPrimary.name()));
                             WBottomSheet::show(page, {help, QStringLiteral("Pattern syntax"), true, std::nullopt,
                                                       QStringLiteral("lblOk"), [] {}, QStringLiteral("lblCancel"),
                                                       [] {
                                                       }});
                         }};
    addKitScenes(s);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    registerThemeFonts();
    AppLocalizations::setCurrent(AppLocalizations::load(Locale(QStringLiteral("en"), QStringLiteral("US"))));
    AnimationPolicy::setAnimationsEnabled(false);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
    QStringList wanted;
    for (int i = 2; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(out);
    int written = 0;
    for (const auto& [name, scene] : scenes()) {
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        for (const bool dark : {false, true}) {
            rx::ProviderContainer container;
            rx::RefHolder::set(container);
            container.notifier(themeModeNotifierProvider).setMode(dark ? ThemeMode::dark : ThemeMode::light);
            QWidget window;
            window.setAttribute(Qt::WA_StyledBackground);
            window.setAutoFillBackground(true);
            window.resize(scene.size);
            bindWindowTheme(&window, container, true);
            scene.build(&window);
            window.show();
            wait(100);
            if (scene.after) {
                scene.after(&window);
                wait(150);
            }
            const QString file = QStringLiteral("%1/%2_%3.png").arg(out, name, dark ? "dark" : "light");
            const bool saved = window.grab().save(file);
            rx::RefHolder::clear();
            if (saved)
                ++written;
            else
                qWarning("could not write %s", qPrintable(file));
        }
    }
    return written > 0 ? 0 : 1;
}
