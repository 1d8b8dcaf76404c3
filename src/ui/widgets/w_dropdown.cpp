#include "ui/widgets/w_dropdown.h"

#include "core/helpers/diacritics.h"
#include "core/i18n/translate.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/animations.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/button_painter.h"
#include "ui/widgets/w_pressable.h"
#include "ui/widgets/w_tooltip.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace strovane {

QString WDropdownMenuEntry::shownLabel() const {
    if (isTitle())
        return Translate(label.toUpper());
    return Translate(label);
}

WDropdownMenuEntry WDropdownSeparator() {
    WDropdownMenuEntry e;
    e.value = QString::fromLatin1(WDropdownMenuEntry::kSeparator);
    return e;
}

std::vector<WDropdownMenuEntry> entriesFromItems(const std::vector<biz::DropdownValue>& items) {
    std::vector<WDropdownMenuEntry> out;
    out.reserve(items.size());
    for (const biz::DropdownValue& item : items) {
        WDropdownMenuEntry e;
        e.value = item.value;
        e.label = item.name;
        e.enabled = item.enabled;
        out.push_back(std::move(e));
    }
    return out;
}

QString foldForSearch(const QString& text) {
    return removeDiacritics(text.toLower());
}

bool matchesSearch(const WDropdownMenuEntry& entry, const QString& search) {
    const QString needle = foldForSearch(search);
    return foldForSearch(Translate(entry.label)).contains(needle) || foldForSearch(entry.label).contains(needle);
}

void WDropdownModel::setEntries(std::shared_ptr<const std::vector<WDropdownMenuEntry>> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    folded_.clear();
    shown_.clear();
    if (entries_) {
        folded_.reserve(entries_->size());
        shown_.reserve(entries_->size());
        for (size_t i = 0; i < entries_->size(); ++i) {
            const QString& label = (*entries_)[i].label;
            folded_.emplace_back(foldForSearch(Translate(label)), foldForSearch(label));
            shown_.push_back(static_cast<int>(i));
        }
    }
    endResetModel();
}

void WDropdownModel::filter(const QString& search) {
    beginResetModel();
    shown_.clear();
    if (entries_) {
        const QString needle = foldForSearch(search);
        for (size_t i = 0; i < entries_->size(); ++i) {
            if (needle.isEmpty() || folded_[i].first.contains(needle) || folded_[i].second.contains(needle))
                shown_.push_back(static_cast<int>(i));
        }
    }
    endResetModel();
}

const WDropdownMenuEntry& WDropdownModel::entryAt(int row) const {
    return (*entries_)[static_cast<size_t>(shown_[static_cast<size_t>(row)])];
}

int WDropdownModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownCount();
}

QVariant WDropdownModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shownCount())
        return {};
    const WDropdownMenuEntry& e = entryAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return e.isSeparator() ? QString() : e.shownLabel();
    case Qt::ToolTipRole:
        return e.tooltipMessage.isEmpty() ? QVariant() : QVariant(e.tooltipMessage);
    case KeyRole:
        return QStringLiteral("wdropdown_option_") + e.value.toString();
    case EntryIndexRole:
        return shown_[static_cast<size_t>(index.row())];
    case SeparatorRole:
        return e.isSeparator();
    case TitleRole:
        return e.isTitle();
    case EnabledRole:
        return e.enabled && !e.isSeparator();
    default:
        return {};
    }
}

Qt::ItemFlags WDropdownModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const WDropdownMenuEntry& e = entryAt(index.row());
    if (e.isSeparator() || !e.enabled)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

namespace {

constexpr int kRowHeight = 32;
constexpr int kSeparatorHeight = 9;

// Paints the rows of the open menu: label at 13 px, headings bold and upper-cased, rules.
class WDropdownDelegate : public QStyledItemDelegate {
public:
    WDropdownDelegate(QWidget* themeSource, QObject* parent) : QStyledItemDelegate(parent), themeSource_(themeSource) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return QSize(100, index.data(WDropdownModel::SeparatorRole).toBool() ? kSeparatorHeight : kRowHeight);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppThemeData& t = themeDataOf(themeSource_);
        const WSemanticColors& c = t.appTheme.colors;
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (index.data(WDropdownModel::SeparatorRole).toBool()) {
            p->fillRect(QRect(r.left() + 12, r.center().y(), r.width() - 24, 1), c.border200);
            p->restore();
            return;
        }
        const bool enabled = index.data(WDropdownModel::EnabledRole).toBool();
        const bool title = index.data(WDropdownModel::TitleRole).toBool();
        if (enabled && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected)))
            p->fillPath(roundedPath(QRectF(r).adjusted(4, 2, -4, -2), CornerRadii{4, 4, 4, 4}), t.menuButton.overlay);
        QFont font = WTextStyle{13, title ? 700 : 400, 1.35}.font();
        p->setFont(font);
        p->setPen(enabled || title ? c.textStrong : c.textDisabled);
        const QRect textRect = r.adjusted(12, 0, -12, 0);
        p->drawText(
            textRect, Qt::AlignVCenter | Qt::AlignLeft,
            p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width()));
        p->restore();
    }

private:
    QWidget* themeSource_;
};

} // namespace

// The closed box: the chosen entry or the hint, and the drop-down glyph.
class WDropdownBox : public WPressable {
public:
    explicit WDropdownBox(WDropdown* owner) : WPressable(owner), owner_(owner) {
        setObjectName(QStringLiteral("wdropdown_body"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const int h = owner_->config().dense ? 30 : 40;
        return QSize(160, h + 2);
    }

protected:
    void activate() override { owner_->toggleMenu(); }
    void paintEvent(QPaintEvent*) override {
        const WDropdown::Config& cfg = owner_->config();
        const WSemanticColors& c = appTheme(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(owner_->pulse_->opacity());
        const double r = cfg.dense ? 4 : 8;
        const CornerRadii radii = cfg.hasSplitWidget ? CornerRadii{r, 0, r, 0} : CornerRadii{r, r, r, r};
        const QPainterPath path = roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radii);
        p.fillPath(path, cfg.fillColor.value_or(c.fillField));
        p.setPen(QPen(hasFocus() ? c.borderFocus : c.border200, 1));
        p.drawPath(path);
        const QRect content = rect().adjusted(12, 0, -16 - 16 - 4, 0);
        int x = content.left();
        const QColor fg = cfg.enabled ? c.textStrong : c.textDisabled;
        p.setFont(WTextStyle{13, 400, 1.35}.font());
        if (!owner_->selectedLabel().isEmpty() || owner_->showsHint()) {
            const bool hint = owner_->showsHint();
            p.setPen(hint ? c.textSecondary : fg);
            const QString text = hint ? Translate(cfg.hint) : owner_->selectedLabel();
            p.drawText(QRect(x, 0, content.right() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(text, Qt::ElideRight, content.right() - x));
        }
        const QPixmap glyph = IconRegistry::pixmap(WIcons::dropdown, 16, fg, devicePixelRatioF());
        p.drawPixmap(width() - 16 - 16, (height() - 16) / 2, glyph);
    }

private:
    WDropdown* owner_;
};

WDropdown::WDropdown(Config config, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wdropdown"));
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("wdropdown_label"));
    caption_->setFont(WTextStyle{14, 600, 1.35}.font());
    layout->addWidget(caption_);
    body_ = new WDropdownBox(this);
    if (config.trailingWidget || config.splitWidget) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(body_, 1);
        if (config.trailingWidget) {
            row->addSpacing(12);
            row->addWidget(config.trailingWidget);
        }
        if (config.splitWidget)
            row->addWidget(config.splitWidget);
        layout->addLayout(row);
    } else {
        layout->addWidget(body_);
    }
    layout->setSpacing(4);
    model_ = new WDropdownModel;
    model_->setParent(this);
    // While loading the body breathes between full and half opacity (800 ms one way); when loading
    // ends it is back at full opacity after 400 ms.
    pulse_ = new animations::Breathing(0.5, std::chrono::milliseconds(800), std::chrono::milliseconds(400), this);
    connect(pulse_, &animations::Breathing::changed, body_, qOverload<>(&QWidget::update));
    setConfig(std::move(config));
}

QWidget* WDropdown::body() const {
    return body_;
}

WDropdown::~WDropdown() {
    if (menu_)
        menu_->closeMenu();
}

void WDropdown::setConfig(Config config) {
    if (config.entries.empty() && !config.items.empty())
        config.entries = entriesFromItems(config.items);
    const bool sameList = entries_ && entries_->size() == config.entries.size() &&
                          std::equal(entries_->begin(), entries_->end(), config.entries.begin(),
                                     [](const WDropdownMenuEntry& a, const WDropdownMenuEntry& b) {
                                         return a.value == b.value && a.label == b.label && a.enabled == b.enabled;
                                     });
    config_ = std::move(config);
    config_.hasSplitWidget = config_.hasSplitWidget || config_.splitWidget;
    if (!sameList) {
        entries_ = std::make_shared<const std::vector<WDropdownMenuEntry>>(config_.entries);
        model_->setEntries(entries_);
    }
    debouncer_ = std::make_unique<Debouncer>(kFilterDelay, config_.clock ? *config_.clock : Clock::system());
    const QMargins padding = config_.contentPadding.value_or(QMargins(20, 5, 20, 5));
    static_cast<QVBoxLayout*>(layout())->setContentsMargins(padding);
    caption_->setVisible(!config_.label.isEmpty());
    caption_->setText(Translate(config_.label) + (config_.isRequired ? QStringLiteral(" *") : QString()));
    if (config_.isRequired)
        caption_->setToolTip(Translate(QStringLiteral("ThisValueIsRequired")));
    body_->setActive(config_.enabled && !config_.loading);
    if (config_.loading)
        pulse_->start();
    else
        pulse_->stop();
    syncSelected();
    body_->update();
}

bool WDropdown::hasFilterBox() const {
    return config_.searchEnabled && entries_ && entries_->size() >= 2;
}

void WDropdown::syncSelected() {
    selected_.reset();
    if (!config_.value.isValid() || !entries_)
        return;
    for (const WDropdownMenuEntry& e : *entries_) {
        if (e.value == config_.value && !e.isSeparator()) {
            selected_ = e;
            return;
        }
    }
}

void WDropdown::toggleMenu() {
    if (!config_.enabled || config_.loading)
        return;
    model_->filter(QString());
    if (menu_) {
        closeMenu(true);
        return;
    }
    openMenu();
    if (config_.onMenuStateChange)
        config_.onMenuStateChange(true);
}

void WDropdown::openMenu() {
    const WSemanticColors& c = appTheme(this).colors;
    auto* menu = new OverlayMenu(body_, QPoint(0, 2));
    menu->setObjectName(QStringLiteral("wdropdown_menu"));
    menu->setBackground(config_.fillColor.value_or(c.backgroundBase));
    menu->setFixedMenuWidth(body_->width());
    menu->setMaxMenuHeight(kMenuMaxHeight);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int height = 0;
    if (hasFilterBox()) {
        auto* filter = new QLineEdit(content);
        filter->setObjectName(QStringLiteral("wdropdown_filter"));
        filter->setPlaceholderText(Translate(QStringLiteral("lblFilter")));
        filter->setFont(WTextStyle{14, 400, 1.35}.font());
        filter->setClearButtonEnabled(true);
        filter->setStyleSheet(
            QStringLiteral("QLineEdit{background:%1;color:%2;border:none;border-bottom:1px solid %3;"
                           "border-top-left-radius:4px;border-top-right-radius:4px;padding:6px 12px;}"
                           "QLineEdit:focus{border-bottom:2px solid %4;}")
                .arg(c.fillField.name(), c.textStrong.name(), c.border200.name(), c.borderSelected.name()));
        filter->installEventFilter(this);
        connect(filter, &QLineEdit::textChanged, this, [this] {
            QPointer<WDropdown> self(this);
            debouncer_->run([self] {
                if (self)
                    self->applyFilter();
            });
        });
        column->addWidget(filter);
        filter_ = filter;
        height += filter->sizeHint().height();
    }
    auto* list = new QListView(content);
    list->setObjectName(QStringLiteral("wdropdown_list"));
    list->setModel(model_);
    list->setItemDelegate(new WDropdownDelegate(this, list));
    list->setUniformItemSizes(false);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(themeDataOf(this).scrollBarStyleSheet() + QStringLiteral("QListView{background:transparent;}"));
    list->viewport()->setAutoFillBackground(false);
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(list, &QListView::activated, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    column->addWidget(list);
    list_ = list;
    auto* empty = new QLabel(Translate(QStringLiteral("lblNoResultsFound")), content);
    empty->setObjectName(QStringLiteral("wdropdown_no_results"));
    empty->setContentsMargins(12, 8, 12, 8);
    empty->setFont(WTextStyle{13, 400, 1.35}.font());
    empty->setStyleSheet(QStringLiteral("color:%1;").arg(c.textDisabled.name()));
    column->addWidget(empty);
    menu->setContent(content);
    menu_ = menu;
    connect(menu, &OverlayMenu::closed, this, [this] {
        menu_ = nullptr;
        debouncer_->cancel();
    });
    applyFilter();
    menu->open();
}

void WDropdown::applyFilter() {
    if (!menu_ || !list_)
        return;
    model_->filter(filter_ ? filter_->text() : QString());
    const int rows = model_->shownCount();
    int listHeight = 0;
    for (int i = 0; i < rows && listHeight < kMenuMaxHeight; ++i)
        listHeight +=
            model_->data(model_->index(i), WDropdownModel::SeparatorRole).toBool() ? kSeparatorHeight : kRowHeight;
    const int filterHeight = filter_ ? filter_->sizeHint().height() : 0;
    list_->setVisible(rows > 0);
    list_->setFixedHeight(std::min(listHeight, kMenuMaxHeight - filterHeight - 10));
    if (auto* empty = menu_->findChild<QLabel*>(QStringLiteral("wdropdown_no_results")))
        empty->setVisible(rows == 0);
    menu_->content()->adjustSize();
    menu_->reposition();
}

void WDropdown::closeMenu(bool tellState) {
    if (menu_)
        menu_->closeMenu();
    menu_ = nullptr;
    if (tellState && config_.onMenuStateChange)
        config_.onMenuStateChange(false);
}

void WDropdown::pickRow(int row) {
    if (row < 0 || row >= model_->shownCount())
        return;
    const WDropdownMenuEntry entry = model_->entryAt(row);
    if (!entry.enabled || entry.isSeparator())
        return;
    QPointer<WDropdown> self(this);
    if (config_.onChanged)
        config_.onChanged(entry.value);
    if (!self)
        return;
    selected_ = entry;
    body_->update();
    // Closing on a pick is the menu's own: the state callback is not told.
    closeMenu(false);
}

bool WDropdown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress && list_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && model_->shownCount() > 0) {
            list_->setFocus();
            list_->setCurrentIndex(model_->index(0));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace strovane
