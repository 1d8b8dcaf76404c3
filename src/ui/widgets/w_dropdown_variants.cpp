#include "ui/widgets/w_dropdown_variants.h"

#include "core/i18n/translate.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/button_painter.h"
#include "ui/widgets/w_pressable.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace strovane {

namespace multi_select {

QStringList all(const std::vector<WDropdownMenuEntry>& entries) {
    QStringList out{QString::fromLatin1(WDropdownMenuEntry::kAllItems)};
    for (const WDropdownMenuEntry& e : entries)
        if (!e.isSeparator())
            out << e.value.toString();
    return out;
}

bool isTicked(const QStringList& selected, const QString& value) {
    return selected.contains(QLatin1String(WDropdownMenuEntry::kAllItems)) || selected.contains(value);
}

namespace {
QStringList allExcept(const std::vector<WDropdownMenuEntry>& entries, const QString& value) {
    QStringList out = all(entries);
    out.removeFirst();
    out.removeAll(value);
    return out;
}
} // namespace

QStringList toggled(const std::vector<WDropdownMenuEntry>& entries, const QStringList& selected, const QString& value) {
    const QString marker = QString::fromLatin1(WDropdownMenuEntry::kAllItems);
    if (isTicked(selected, value)) {
        if (selected.contains(marker))
            return allExcept(entries, value);
        QStringList out = selected;
        out.removeAll(value);
        return out;
    }
    QStringList out = selected;
    out << value;
    const QStringList every = all(entries);
    for (qsizetype i = 1; i < every.size(); ++i)
        if (!out.contains(every[i]))
            return out;
    // Values only in the full list (not among the current entries) drop out here.
    return every;
}

QStringList removed(const std::vector<WDropdownMenuEntry>& entries, const QStringList& selected, const QString& value) {
    const QString marker = QString::fromLatin1(WDropdownMenuEntry::kAllItems);
    if (value == marker)
        return {};
    if (selected.contains(marker))
        return allExcept(entries, value);
    QStringList out = selected;
    out.removeAll(value);
    return out;
}

} // namespace multi_select

namespace {

constexpr int kRowHeight = 32;
constexpr int kSeparatorHeight = 9;
constexpr int kChipHeight = 26;
constexpr int kChipGap = 4;

QLineEdit* makeFilterBox(QWidget* parent, const WSemanticColors& c, bool framed) {
    auto* filter = new QLineEdit(parent);
    filter->setObjectName(QStringLiteral("wdropdown_filter"));
    filter->setPlaceholderText(Translate(QStringLiteral("lblFilter")));
    filter->setFont(WTextStyle{14, 400, 1.35}.font());
    filter->setClearButtonEnabled(true);
    const QString sheet =
        framed ? QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:4px;"
                                "padding:5px 12px;}QLineEdit:focus{border:1px solid %4;}")
               : QStringLiteral("QLineEdit{background:%1;color:%2;border:none;border-bottom:1px solid %3;"
                                "border-top-left-radius:4px;border-top-right-radius:4px;padding:6px 12px;}"
                                "QLineEdit:focus{border-bottom:2px solid %4;}");
    filter->setStyleSheet(
        sheet.arg(c.fillField.name(), c.textStrong.name(), c.border200.name(), c.borderSelected.name()));
    return filter;
}

QListView* makeList(QWidget* parent, QAbstractItemModel* model, QStyledItemDelegate* delegate, QWidget* themeSource) {
    auto* list = new QListView(parent);
    list->setObjectName(QStringLiteral("wdropdown_list"));
    list->setModel(model);
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(themeDataOf(themeSource).scrollBarStyleSheet() +
                        QStringLiteral("QListView{background:transparent;}"));
    list->viewport()->setAutoFillBackground(false);
    return list;
}

QLabel* makeNoResults(QWidget* parent, const WSemanticColors& c) {
    auto* empty = new QLabel(Translate(QStringLiteral("lblNoResultsFound")), parent);
    empty->setObjectName(QStringLiteral("wdropdown_no_results"));
    empty->setContentsMargins(12, 8, 12, 8);
    empty->setFont(WTextStyle{13, 400, 1.35}.font());
    empty->setStyleSheet(QStringLiteral("color:%1;").arg(c.textDisabled.name()));
    return empty;
}

// Sizes the list to its rows (capped) and shows the no-results row when it is empty.
void fitList(OverlayMenu* menu, QListView* list, WDropdownModel* model, int above, int maxHeight) {
    const int rows = model->shownCount();
    int height = 0;
    for (int i = 0; i < rows && height < maxHeight; ++i)
        height += model->data(model->index(i), WDropdownModel::SeparatorRole).toBool() ? kSeparatorHeight : kRowHeight;
    list->setVisible(rows > 0);
    list->setFixedHeight(std::min(height, maxHeight - above - 10));
    if (auto* empty = menu->findChild<QLabel*>(QStringLiteral("wdropdown_no_results")))
        empty->setVisible(rows == 0);
    menu->content()->adjustSize();
    menu->reposition();
}

void paintTickBox(QPainter* p, const QRectF& box, bool ticked, const WSemanticColors& c);

// Rows of the open menus. With a ticked test the row begins with a display-only check box (none
// for an entry whose value is the empty text).
class VariantDelegate : public QStyledItemDelegate {
public:
    VariantDelegate(QWidget* themeSource, std::function<std::optional<bool>(const WDropdownMenuEntry&)> ticked,
                    bool elide)
        : themeSource_(themeSource), ticked_(std::move(ticked)), elide_(elide) {}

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
        const auto* model = static_cast<const WDropdownModel*>(index.model());
        const WDropdownMenuEntry& e = model->entryAt(index.row());
        const bool enabled = index.data(WDropdownModel::EnabledRole).toBool();
        if (enabled && (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Selected)))
            p->fillPath(roundedPath(QRectF(r).adjusted(4, 2, -4, -2), CornerRadii{4, 4, 4, 4}), t.menuButton.overlay);
        int x = r.left() + 12;
        const std::optional<bool> ticked = ticked_ ? ticked_(e) : std::nullopt;
        if (ticked) {
            paintTickBox(p, QRectF(x, r.center().y() - 8, 16, 16), *ticked, c);
            x += 16 + 8;
        }
        if (e.leadingIcon) {
            p->drawPixmap(x, r.center().y() - 8,
                          IconRegistry::pixmap(*e.leadingIcon, 16, c.textStrong, p->device()->devicePixelRatioF()));
            x += 16 + 4;
        }
        const bool title = e.isTitle();
        p->setFont(WTextStyle{13, title ? 700 : 400, 1.35}.font());
        p->setPen(enabled || title ? c.textStrong : c.textDisabled);
        const QRect textRect(x, r.top(), r.right() - 12 - x, r.height());
        const QString label = index.data(Qt::DisplayRole).toString();
        p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                    elide_ ? p->fontMetrics().elidedText(label, Qt::ElideRight, textRect.width()) : label);
        p->restore();
    }

private:
    QWidget* themeSource_;
    std::function<std::optional<bool>(const WDropdownMenuEntry&)> ticked_;
    bool elide_;
};

void paintTickBox(QPainter* p, const QRectF& box, bool ticked, const WSemanticColors& c) {
    const QPainterPath path = roundedPath(box.adjusted(0.5, 0.5, -0.5, -0.5), CornerRadii{3, 3, 3, 3});
    if (ticked)
        p->fillPath(path, c.brandPrimary);
    p->setPen(QPen(ticked ? c.borderSelected : c.textStrong, 1.5));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    if (ticked) {
        p->setPen(QPen(c.roles().textOnBrand(), 2));
        p->drawPolyline(QPolygonF{box.topLeft() + QPointF(3.5, 8), box.topLeft() + QPointF(6.5, 11),
                                  box.topLeft() + QPointF(12.5, 4.5)});
    }
}

// The select-all box, drawn like the rows' boxes.
class TickBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    QSize sizeHint() const override { return QSize(20, 20); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintTickBox(&p, QRectF(2, 2, 16, 16), isChecked(), appTheme(this).colors);
        if (hasFocus()) {
            p.setPen(QPen(appTheme(this).colors.borderFocus, 1));
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The frame of the two free-text variants: the box with its text field and, for inline search,
// the drop-down glyph.
class TextBoxFrame : public QWidget {
public:
    TextBoxFrame(QWidget* parent, const bool* dense, const bool* enabled, const std::optional<QColor>* fill, bool glyph)
        : QWidget(parent), dense_(dense), enabled_(enabled), fill_(fill), glyph_(glyph) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return QSize(160, (*dense_ ? 30 : 40) + 2); }

protected:
    void paintEvent(QPaintEvent*) override {
        const WSemanticColors& c = appTheme(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = *dense_ ? 4 : 8;
        const QPainterPath path = roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CornerRadii{r, r, r, r});
        p.fillPath(path, fill_->value_or(c.fillField));
        p.setPen(QPen(c.border200, 1));
        p.drawPath(path);
        if (glyph_) {
            const QPixmap g = IconRegistry::pixmap(WIcons::dropdown, 16, *enabled_ ? c.textStrong : c.textDisabled,
                                                   devicePixelRatioF());
            p.drawPixmap(width() - 16 - 16, (height() - 16) / 2, g);
        }
    }

private:
    const bool* dense_;
    const bool* enabled_;
    const std::optional<QColor>* fill_;
    bool glyph_;
};

QLineEdit* makeTextBox(QWidget* frame, int rightPadding, const WSemanticColors& c, bool enabled) {
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(12, 0, rightPadding, 0);
    auto* edit = new QLineEdit(frame);
    edit->setFont(WTextStyle{14, 400, 1.35}.font());
    edit->setFrame(false);
    edit->setReadOnly(!enabled);
    edit->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;color:%1;}")
                            .arg((enabled ? c.textStrong : c.textDisabled).name()));
    QPalette pal = edit->palette();
    pal.setColor(QPalette::PlaceholderText, c.textSecondary);
    edit->setPalette(pal);
    layout->addWidget(edit);
    return edit;
}

} // namespace

// ---- multi-choice ----

class WMultiSelectBox : public WPressable {
public:
    explicit WMultiSelectBox(WMultiSelectDropdown* owner) : WPressable(owner), owner_(owner) {
        setObjectName(QStringLiteral("wdropdown_body"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Chip rectangles for a width, wrapped; the height the chip area needs.
    std::vector<QRect> layoutChips(int width, int* needed) const {
        std::vector<QRect> rects;
        const QFontMetrics fm(WTextStyle{13, 400, 1.35}.font());
        const int right = width - 16 - 16 - 8;
        int x = 12, y = 5;
        for (const auto& chip : owner_->chips()) {
            const int w =
                std::min(right - 12, 10 + (chip.icon ? 20 : 0) + fm.horizontalAdvance(chip.label) + 2 + 6 + 16 + 6);
            if (x > 12 && x + w > right) {
                x = 12;
                y += kChipHeight + kChipGap;
            }
            rects.emplace_back(x, y, w, kChipHeight);
            x += w + kChipGap;
        }
        if (needed)
            *needed = rects.empty() ? 0 : y + kChipHeight + 5;
        return rects;
    }

    QSize sizeHint() const override {
        int needed = 0;
        layoutChips(std::max(width(), 160), &needed);
        const int minimum = owner_->config().dense ? 30 : 40;
        return QSize(160, std::clamp(needed, minimum, 120) + 2);
    }

protected:
    void activate() override { owner_->toggleMenu(); }

    void resizeEvent(QResizeEvent*) override { updateGeometry(); }

    void mousePressEvent(QMouseEvent* event) override {
        // The delete button of a chip removes it instead of opening the menu.
        if (owner_->config().enabled) {
            const auto rects = layoutChips(width(), nullptr);
            const auto chips = owner_->chips();
            for (size_t i = 0; i < rects.size(); ++i) {
                const QRect del(rects[i].right() - 6 - 16, rects[i].top() + 5, 16, 16);
                if (del.adjusted(-2, -2, 2, 2).contains(event->position().toPoint())) {
                    owner_->removeChip(chips[i].value);
                    event->accept();
                    return;
                }
            }
        }
        WPressable::mousePressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const WMultiSelectDropdown::Config& cfg = owner_->config();
        const AppThemeData& t = themeDataOf(this);
        const WSemanticColors& c = t.appTheme.colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double r = cfg.dense ? 4 : 8;
        const QPainterPath path = roundedPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), CornerRadii{r, r, r, r});
        p.fillPath(path, cfg.fillColor.value_or(c.fillField));
        p.setPen(QPen(hasFocus() ? c.borderFocus : c.border200, 1));
        p.drawPath(path);
        p.setClipPath(path);
        const QColor fg = cfg.enabled ? c.textStrong : c.textDisabled;
        const auto rects = layoutChips(width(), nullptr);
        const auto chips = owner_->chips();
        p.setFont(WTextStyle{13, 400, 1.35}.font());
        for (size_t i = 0; i < rects.size(); ++i) {
            const QRect chip = rects[i];
            const QPainterPath shape =
                roundedPath(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5),
                            CornerRadii{t.chip.radius, t.chip.radius, t.chip.radius, t.chip.radius});
            p.fillPath(shape, c.backgroundBase);
            p.setPen(QPen(c.border200, 1));
            p.drawPath(shape);
            int x = chip.left() + 10;
            if (chips[i].icon) {
                p.drawPixmap(x, chip.top() + 5, IconRegistry::pixmap(*chips[i].icon, 16, fg, devicePixelRatioF()));
                x += 20;
            }
            p.setPen(fg);
            const QRect text(x, chip.top(), chip.right() - 6 - 16 - 6 - x, chip.height());
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(chips[i].label, Qt::ElideRight, text.width()));
            p.drawPixmap(chip.right() - 6 - 16, chip.top() + 5,
                         IconRegistry::pixmap(WIcons::close, 16, cfg.enabled ? c.textSecondary : c.textDisabled,
                                              devicePixelRatioF()));
        }
        p.setClipping(false);
        p.drawPixmap(width() - 16 - 16, (height() - 16) / 2,
                     IconRegistry::pixmap(WIcons::dropdown, 16, fg, devicePixelRatioF()));
    }

private:
    WMultiSelectDropdown* owner_;
};

WMultiSelectDropdown::WMultiSelectDropdown(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("wdropdown_multi"));
    if (config_.entries.empty() && !config_.items.empty())
        config_.entries = entriesFromItems(config_.items);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(config_.contentPadding.value_or(QMargins(20, 5, 20, 5)));
    caption_ = new QLabel(Translate(config_.label) + (config_.isRequired ? QStringLiteral(" *") : QString()), this);
    caption_->setObjectName(QStringLiteral("wdropdown_label"));
    caption_->setFont(WTextStyle{14, 600, 1.35}.font());
    caption_->setVisible(!config_.label.isEmpty());
    layout->addWidget(caption_);
    body_ = new WMultiSelectBox(this);
    body_->setActive(config_.enabled);
    body_->setToolTip(QString());
    layout->addWidget(body_);
    model_ = new WDropdownModel;
    model_->setParent(this);
    model_->setEntries(std::make_shared<const std::vector<WDropdownMenuEntry>>(config_.entries));
    debouncer_ = std::make_unique<Debouncer>(WDropdown::kFilterDelay, config_.clock ? *config_.clock : Clock::system());
}

WMultiSelectDropdown::~WMultiSelectDropdown() {
    if (menu_)
        menu_->closeMenu();
}

QWidget* WMultiSelectDropdown::body() const {
    return body_;
}

std::vector<WMultiSelectDropdown::Chip> WMultiSelectDropdown::chips() const {
    std::vector<Chip> out;
    const QString marker = QString::fromLatin1(WDropdownMenuEntry::kAllItems);
    if (config_.selectedValues.contains(marker) && config_.showAllEntriesChipWhenAllSelected) {
        out.push_back({marker,
                       Translate(config_.allEntriesMessage.isEmpty() ? QStringLiteral("lblIncludeAllEntries")
                                                                     : config_.allEntriesMessage),
                       std::nullopt});
        return out;
    }
    const auto& source = config_.allEntries.empty() ? config_.entries : config_.allEntries;
    for (const WDropdownMenuEntry& e : source) {
        if (e.isSeparator())
            continue;
        const QString value = e.value.toString();
        if (multi_select::isTicked(config_.selectedValues, value))
            out.push_back({value, Translate(e.label), e.leadingIcon});
    }
    return out;
}

QStringList WMultiSelectDropdown::chipLabels() const {
    QStringList out;
    for (const Chip& c : chips())
        out << c.label;
    return out;
}

void WMultiSelectDropdown::setSelectedValues(QStringList values) {
    config_.selectedValues = std::move(values);
    body_->updateGeometry();
    body_->update();
    if (selectAll_) {
        const QSignalBlocker block(selectAll_);
        selectAll_->setChecked(config_.selectedValues.contains(QLatin1String(WDropdownMenuEntry::kAllItems)));
    }
    if (list_)
        list_->viewport()->update();
    if (menu_)
        menu_->reposition();
}

void WMultiSelectDropdown::setEntries(std::vector<WDropdownMenuEntry> entries) {
    config_.entries = std::move(entries);
    model_->setEntries(std::make_shared<const std::vector<WDropdownMenuEntry>>(config_.entries));
    applyFilter();
    body_->update();
}

void WMultiSelectDropdown::emitSelection(const QStringList& values) {
    if (config_.onSelectionChanged)
        config_.onSelectionChanged(values);
}

void WMultiSelectDropdown::tickRow(int row) {
    if (row < 0 || row >= model_->shownCount())
        return;
    const WDropdownMenuEntry& e = model_->entryAt(row);
    if (!e.enabled || e.isSeparator())
        return;
    emitSelection(multi_select::toggled(config_.entries, config_.selectedValues, e.value.toString()));
}

void WMultiSelectDropdown::setAllTicked(bool ticked) {
    emitSelection(ticked ? multi_select::all(config_.entries) : QStringList{});
}

void WMultiSelectDropdown::removeChip(const QString& value) {
    emitSelection(multi_select::removed(config_.entries, config_.selectedValues, value));
}

void WMultiSelectDropdown::toggleMenu() {
    if (!config_.enabled)
        return;
    model_->filter(QString());
    if (menu_) {
        menu_->closeMenu();
        menu_ = nullptr;
        return;
    }
    openMenu();
}

void WMultiSelectDropdown::openMenu() {
    const WSemanticColors& c = appTheme(this).colors;
    auto* menu = new OverlayMenu(body_, QPoint(0, 2));
    menu->setObjectName(QStringLiteral("wdropdown_menu"));
    menu->setBackground(config_.fillColor.value_or(c.backgroundBase));
    menu->setFixedMenuWidth(body_->width());
    menu->setMaxMenuHeight(WDropdown::kMenuMaxHeight);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    int above = 0;
    if (hasFilterBox()) {
        auto* top = new QWidget(content);
        auto* row = new QHBoxLayout(top);
        row->setContentsMargins(8, 4, 4, 4);
        row->setSpacing(8);
        auto* all = new TickBox(top);
        all->setCursor(Qt::PointingHandCursor);
        all->setObjectName(QStringLiteral("wdropdown_select_all"));
        all->setToolTip(Translate(QStringLiteral("lblSelectAll")));
        all->setChecked(config_.selectedValues.contains(QLatin1String(WDropdownMenuEntry::kAllItems)));
        connect(all, &QCheckBox::toggled, this, [this](bool on) { setAllTicked(on); });
        row->addWidget(all);
        auto* filter = makeFilterBox(top, c, true);
        connect(filter, &QLineEdit::textChanged, this, [this] {
            QPointer<WMultiSelectDropdown> self(this);
            debouncer_->run([self] {
                if (self)
                    self->applyFilter();
            });
        });
        row->addWidget(filter, 1);
        column->addWidget(top);
        selectAll_ = all;
        filter_ = filter;
        above = top->sizeHint().height();
    }
    QPointer<WMultiSelectDropdown> self(this);
    auto* delegate = new VariantDelegate(
        this,
        [self](const WDropdownMenuEntry& e) -> std::optional<bool> {
            if (!self || e.value.toString().isEmpty())
                return std::nullopt;
            return multi_select::isTicked(self->config_.selectedValues, e.value.toString());
        },
        true);
    auto* list = makeList(content, model_, delegate, this);
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { tickRow(index.row()); });
    connect(list, &QListView::activated, this, [this](const QModelIndex& index) { tickRow(index.row()); });
    column->addWidget(list);
    list_ = list;
    column->addWidget(makeNoResults(content, c));
    menu->setContent(content);
    menu_ = menu;
    connect(menu, &OverlayMenu::closed, this, [this] {
        menu_ = nullptr;
        debouncer_->cancel();
    });
    fitList(menu, list, model_, above, WDropdown::kMenuMaxHeight);
    menu->open();
}

void WMultiSelectDropdown::applyFilter() {
    model_->filter(filter_ && menu_ ? filter_->text() : QString());
    if (menu_ && list_)
        fitList(menu_, list_, model_, filter_ ? filter_->parentWidget()->sizeHint().height() : 0,
                WDropdown::kMenuMaxHeight);
}

// ---- inline search ----

WInlineSearchDropdown::WInlineSearchDropdown(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("wdropdown_inline"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(20, 5, 20, 5);
    auto* caption = new QLabel(Translate(QStringLiteral("lblVPNGroup")), this);
    caption->setObjectName(QStringLiteral("wdropdown_label"));
    caption->setFont(WTextStyle{14, 600, 1.35}.font());
    layout->addWidget(caption);
    box_ = new TextBoxFrame(this, &config_.dense, &config_.enabled, &config_.fillColor, true);
    box_->setObjectName(QStringLiteral("wdropdown_body"));
    box_->setCursor(config_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    edit_ = makeTextBox(box_, 16 + 16 + 4, appTheme(parent ? parent : this).colors, config_.enabled);
    edit_->setText(config_.text);
    edit_->installEventFilter(this);
    box_->installEventFilter(this);
    layout->addWidget(box_);
    model_ = new WDropdownModel;
    model_->setParent(this);
    model_->setEntries(std::make_shared<const std::vector<WDropdownMenuEntry>>(config_.entries));
    debouncer_ = std::make_unique<Debouncer>(WDropdown::kFilterDelay, config_.clock ? *config_.clock : Clock::system());
    connect(edit_, &QLineEdit::textEdited, this, [this] {
        QPointer<WInlineSearchDropdown> self(this);
        debouncer_->run([self] {
            if (self)
                self->applyFilter();
        });
    });
}

WInlineSearchDropdown::~WInlineSearchDropdown() {
    if (menu_)
        menu_->closeMenu();
}

QString WInlineSearchDropdown::text() const {
    return edit_->text();
}

void WInlineSearchDropdown::setEntries(std::vector<WDropdownMenuEntry> entries) {
    config_.entries = std::move(entries);
    model_->setEntries(std::make_shared<const std::vector<WDropdownMenuEntry>>(config_.entries));
    applyFilter();
}

void WInlineSearchDropdown::toggleMenu() {
    if (!config_.enabled)
        return;
    if (menu_) {
        menu_->closeMenu();
        menu_ = nullptr;
        return;
    }
    openMenu();
}

void WInlineSearchDropdown::openMenu() {
    const WSemanticColors& c = appTheme(this).colors;
    auto* menu = new OverlayMenu(box_, QPoint(0, 2));
    menu->setObjectName(QStringLiteral("wdropdown_menu"));
    menu->setBackground(config_.fillColor.value_or(c.backgroundBase));
    menu->setFixedMenuWidth(box_->width());
    menu->setMaxMenuHeight(WDropdown::kMenuMaxHeight);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* list = makeList(content, model_, new VariantDelegate(this, {}, false), this);
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    connect(list, &QListView::activated, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    column->addWidget(list);
    list_ = list;
    column->addWidget(makeNoResults(content, c));
    menu->setContent(content);
    menu_ = menu;
    connect(menu, &OverlayMenu::closed, this, [this] { menu_ = nullptr; });
    applyFilter();
    menu->open();
}

void WInlineSearchDropdown::applyFilter() {
    // The box itself is the filter, whatever the length of its text.
    model_->filter(edit_->text());
    if (menu_ && list_)
        fitList(menu_, list_, model_, 0, WDropdown::kMenuMaxHeight);
}

void WInlineSearchDropdown::pickRow(int row) {
    if (row < 0 || row >= model_->shownCount())
        return;
    const WDropdownMenuEntry& e = model_->entryAt(row);
    if (!e.enabled || e.isSeparator())
        return;
    // Written, not typed: the list is not filtered by it until the user types again.
    edit_->setText(e.value.toString());
    if (menu_)
        menu_->closeMenu();
    menu_ = nullptr;
}

bool WInlineSearchDropdown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::FocusIn && !menu_ && config_.enabled)
        openMenu();
    if (watched == box_ && event->type() == QEvent::MouseButtonRelease)
        toggleMenu();
    return QWidget::eventFilter(watched, event);
}

// ---- remote search ----

// One result: the logo at 32 pixels, then the brand name over the domain, each on one line.
class RemoteResultRow : public WPressable {
    Q_OBJECT

public:
    RemoteResultRow(const WRemoteSearchResult& result, QWidget* parent) : WPressable(parent), result_(result) {
        image_.loadFromData(result.bytes);
        connect(this, &WPressable::hoverChanged, this, [this] { update(); });
    }
    QSize sizeHint() const override { return QSize(200, 48); }

signals:
    void pressed();

protected:
    void activate() override { emit pressed(); }
    void paintEvent(QPaintEvent*) override {
        const AppThemeData& t = themeDataOf(this);
        const WSemanticColors& c = t.appTheme.colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (isHovered() || hasFocus())
            p.fillPath(roundedPath(QRectF(rect()).adjusted(4, 2, -4, -2), CornerRadii{4, 4, 4, 4}),
                       t.menuButton.overlay);
        const QRectF logo(12, (height() - 32) / 2.0, 32, 32);
        if (result_.hasBackground)
            p.fillPath(roundedPath(logo, CornerRadii{4, 4, 4, 4}), c.fillField);
        if (!image_.isNull())
            p.drawImage(logo, image_);
        const int x = 12 + 32 + 10;
        const int w = width() - x - 12;
        p.setFont(WTextStyle{13, 500, 1.35}.font());
        p.setPen(c.textStrong);
        const int lineTop = height() / 2 - p.fontMetrics().height();
        p.drawText(QRect(x, lineTop, w, p.fontMetrics().height()), Qt::AlignLeft | Qt::AlignBottom,
                   p.fontMetrics().elidedText(result_.brandName, Qt::ElideRight, w));
        p.setFont(WTextStyle{11, 400, 1.35}.font());
        p.setPen(c.textSecondary);
        p.drawText(QRect(x, height() / 2, w, p.fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(result_.domain, Qt::ElideRight, w));
    }

private:
    WRemoteSearchResult result_;
    QImage image_;
};

WRemoteSearchDropdown::WRemoteSearchDropdown(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("wdropdown_remote"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new TextBoxFrame(this, &config_.dense, &config_.enabled, &config_.fillColor, false);
    box_->setObjectName(QStringLiteral("wdropdown_body"));
    box_->setCursor(config_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    edit_ = makeTextBox(box_, 12, appTheme(parent ? parent : this).colors, config_.enabled);
    edit_->setPlaceholderText(config_.hint);
    layout->addWidget(box_);
    debouncer_ = std::make_unique<Debouncer>(kSearchDelay, config_.clock ? *config_.clock : Clock::system());
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        if (writing_)
            return;
        QPointer<WRemoteSearchDropdown> self(this);
        debouncer_->run([self] {
            if (self)
                self->triggerSearch(self->edit_->text());
        });
    });
}

WRemoteSearchDropdown::~WRemoteSearchDropdown() {
    debouncer_->dispose();
    if (menu_)
        menu_->closeMenu();
}

QCoro::Task<void> WRemoteSearchDropdown::triggerSearch(QString text) {
    QPointer<WRemoteSearchDropdown> self(this);
    const quint64 generation = ++generation_;
    if (text.size() >= 3 && config_.onSearch) {
        phase_ = Phase::loading;
        rebuildMenu();
        auto search = config_.onSearch;
        std::vector<WRemoteSearchResult> found;
        try {
            auto searching = search(text);
            found = co_await std::move(searching);
        } catch (...) {
            // A failed search shows as no result.
        }
        if (!self || generation != generation_)
            co_return;
        phase_ = Phase::results;
        results_ = std::move(found);
        if (!results_.empty()) {
            if (menu_)
                rebuildMenu();
            else
                openMenu();
            co_return;
        }
    } else {
        phase_ = Phase::hint;
        results_.clear();
    }
    closeMenu();
}

void WRemoteSearchDropdown::openMenu() {
    const WSemanticColors& c = appTheme(this).colors;
    auto* menu = new OverlayMenu(box_, QPoint(0, 2));
    menu->setObjectName(QStringLiteral("wdropdown_menu"));
    menu->setBackground(config_.fillColor.value_or(c.backgroundBase));
    menu->setFixedMenuWidth(box_->width());
    menu->setMaxMenuHeight(kMenuMaxHeight);
    menu_ = menu;
    connect(menu, &OverlayMenu::closed, this, [this] { menu_ = nullptr; });
    rebuildMenu();
    menu->open();
}

void WRemoteSearchDropdown::closeMenu() {
    if (menu_)
        menu_->closeMenu();
    menu_ = nullptr;
}

void WRemoteSearchDropdown::rebuildMenu() {
    if (!menu_)
        return;
    const WSemanticColors& c = appTheme(this).colors;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    auto note = [&](const QString& key, const QColor& color) {
        auto* label = new QLabel(Translate(key), content);
        label->setContentsMargins(12, 8, 12, 8);
        label->setFont(WTextStyle{13, 400, 1.35}.font());
        label->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
        column->addWidget(label);
    };
    if (phase_ == Phase::hint) {
        note(QStringLiteral("lblSearchByLogoName"), c.textSecondary);
    } else if (phase_ == Phase::loading) {
        note(QStringLiteral("lblLoading"), c.textSecondary);
    } else if (results_.empty()) {
        note(QStringLiteral("lblNoResultsFound"), c.textDisabled);
    } else {
        for (size_t i = 0; i < results_.size(); ++i) {
            const WRemoteSearchResult& r = results_[i];
            QPointer<WRemoteSearchDropdown> self(this);
            const int index = static_cast<int>(i);
            auto* row = new RemoteResultRow(r, content);
            row->setObjectName(QStringLiteral("wdropdown_result_%1").arg(i));
            connect(row, &RemoteResultRow::pressed, this, [self, index] {
                if (self)
                    self->pickResult(index);
            });
            column->addWidget(row);
        }
    }
    menu_->setContent(content);
    menu_->reposition();
}

void WRemoteSearchDropdown::pickResult(int index) {
    if (index < 0 || index >= static_cast<int>(results_.size()))
        return;
    const WRemoteSearchResult picked = results_[static_cast<size_t>(index)];
    writing_ = true;
    edit_->setText(picked.brandName);
    writing_ = false;
    QPointer<WRemoteSearchDropdown> self(this);
    if (config_.onSelected)
        config_.onSelected(picked);
    if (self)
        closeMenu();
}

} // namespace strovane

#include "w_dropdown_variants.moc"
