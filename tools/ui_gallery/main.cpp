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
#include "ui/widgets/desktop_form_helper.h"
#include "ui/widgets/w_bottom_sheet.h"
#include "ui/widgets/w_button.h"
#include "ui/widgets/w_dropdown.h"
#include "ui/widgets/w_icon_button.h"
#include "ui/widgets/w_markdown.h"
#include "ui/widgets/w_popup_menu.h"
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
