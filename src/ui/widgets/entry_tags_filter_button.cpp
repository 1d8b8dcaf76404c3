#include "ui/widgets/entry_tags_filter_button.h"

#include "core/i18n/translate.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/w_icon_button.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace strovane {

namespace tag_filter {

QStringList visibleItems(const QStringList& available, const QString& search) {
    const QString needle = search.toLower();
    QStringList out{kNoTag};
    for (const QString& tag : available)
        if (needle.isEmpty() || tag.toLower().contains(needle))
            out << tag;
    return out;
}

QStringList toggled(QStringList selected, const QString& tag) {
    if (selected.contains(tag))
        selected.removeAll(tag);
    else
        selected << tag;
    return selected;
}

QString label(const QString& item) {
    return item == kNoTag ? Translate(QStringLiteral("lblNoTag")) : item;
}

} // namespace tag_filter

namespace {

constexpr int kGlyph = 0xE90E;

// The dot telling that a filter is set; pointer input passes through it.
class BadgeDot : public QWidget {
public:
    explicit BadgeDot(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("tag_filter_badge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(appTheme(this).colors.iconBrand);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

// A row: a compact check box and the label on one line, cut with an ellipsis.
class TagRowDelegate : public QStyledItemDelegate {
public:
    explicit TagRowDelegate(QWidget* themeSource) : themeSource_(themeSource) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(0, 28); }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppThemeData& t = themeDataOf(themeSource_);
        const WSemanticColors& c = t.appTheme.colors;
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
            QPainterPath hover;
            hover.addRoundedRect(QRectF(r).adjusted(0, 1, 0, -1), 4, 4);
            p->fillPath(hover, t.menuButton.overlay);
        }
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        const QRectF box(r.left() + 4, r.center().y() - 7, 14, 14);
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        if (ticked)
            p->fillPath(path, c.brandPrimary);
        p->setPen(QPen(ticked ? c.borderSelected : c.textSecondary, 1.5));
        p->drawPath(path);
        if (ticked) {
            p->setPen(QPen(c.roles().textOnBrand(), 2));
            p->drawPolyline(QPolygonF{box.topLeft() + QPointF(3, 7), box.topLeft() + QPointF(6, 10),
                                      box.topLeft() + QPointF(11, 4)});
        }
        p->setFont(WTextStyle{12, 400, 1.35}.font());
        p->setPen(c.textPrimary);
        const QRect text(r.left() + 4 + 14 + 8, r.top(), r.width() - 4 - 14 - 8 - 4, r.height());
        p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        p->restore();
    }

private:
    QWidget* themeSource_;
};

// Takes the taps outside the panel: such a tap only closes it.
class TapBarrier : public QWidget {
public:
    explicit TapBarrier(std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("tag_filter_barrier"));
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        // Closing deletes this barrier: leave the event first.
        QTimer::singleShot(0, this, [f = onTap_] { f(); });
    }

private:
    std::function<void()> onTap_;
};

// The caret pointing up at the button: filled like the panel, its slanted sides outlined.
class UpArrow : public QWidget {
public:
    UpArrow() {
        setObjectName(QStringLiteral("tag_filter_caret"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(16, 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const WSemanticColors& c = appTheme(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tri;
        tri.moveTo(8, 0);
        tri.lineTo(16, 8);
        tri.lineTo(0, 8);
        tri.closeSubpath();
        p.fillPath(tri, c.surfaceMenu);
        p.setPen(QPen(c.border200, 1));
        p.drawLine(QPointF(0, 8), QPointF(8, 0));
        p.drawLine(QPointF(8, 0), QPointF(16, 8));
    }
};

} // namespace

TagCheckList::TagCheckList(QStringList available, QStringList selected,
                           std::function<void(const QStringList&)> onChanged, QWidget* parent)
    : QWidget(parent), available_(std::move(available)), selected_(std::move(selected)),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("tag_check_list"));
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 8);
    column->setSpacing(8);
    auto* heading = new QLabel(Translate(QStringLiteral("lblFilterByTagName")), this);
    heading->setObjectName(QStringLiteral("tag_filter_heading"));
    heading->setFont(WTextStyle{13, 600, 1.35}.font());
    column->addWidget(heading);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("tag_filter_search"));
    search_->setPlaceholderText(Translate(QStringLiteral("lblSearch")));
    search_->setFont(WTextStyle{13, 400, 1.35}.font());
    row->addWidget(search_, 1);
    clear_ = new QPushButton(Translate(QStringLiteral("lblClear")), this);
    clear_->setObjectName(QStringLiteral("tag_filter_clear"));
    clear_->setCursor(Qt::PointingHandCursor);
    clear_->setFont(WTextStyle{13, 600, 1.35}.font());
    row->addWidget(clear_);
    column->addLayout(row);
    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("tag_filter_divider"));
    divider->setFixedHeight(1);
    column->addWidget(divider);
    rows_ = new QListWidget(this);
    rows_->setObjectName(QStringLiteral("tag_filter_rows"));
    rows_->setFrameShape(QFrame::NoFrame);
    rows_->setFont(WTextStyle{12, 400, 1.35}.font());
    rows_->setTextElideMode(Qt::ElideRight);
    rows_->setMouseTracking(true);
    rows_->setItemDelegate(new TagRowDelegate(this));
    rows_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(rows_);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(clear_, &QPushButton::clicked, this, [this] { clear(); });
    connect(rows_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { toggleItem(item->data(Qt::UserRole).toString()); });
    connect(rows_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { toggleItem(item->data(Qt::UserRole).toString()); });
    // The search box takes the keyboard once the panel is on screen.
    QTimer::singleShot(0, this, [this] { search_->setFocus(); });
    rebuild();
}

void TagCheckList::takeOver(const QStringList& available, const QStringList& selected) {
    available_ = available;
    if (selected != selected_)
        selected_ = selected;
    rebuild();
}

void TagCheckList::toggleItem(const QString& item) {
    selected_ = tag_filter::toggled(selected_, item);
    rebuild();
    if (onChanged_)
        onChanged_(QStringList(selected_));
}

void TagCheckList::clear() {
    selected_ = {};
    rebuild();
    if (onChanged_)
        onChanged_({});
}

void TagCheckList::rebuild() {
    const QSignalBlocker block(rows_);
    rows_->clear();
    for (const QString& item : tag_filter::visibleItems(available_, search_->text())) {
        auto* row = new QListWidgetItem(tag_filter::label(item), rows_);
        row->setData(Qt::UserRole, item);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(selected_.contains(item) ? Qt::Checked : Qt::Unchecked);
        row->setSizeHint(QSize(0, 28));
    }
    clear_->setVisible(!selected_.isEmpty());
    rows_->setFixedHeight(std::min(280, rows_->count() * 28 + 4));
    adjustSize();
}

void TagCheckList::paintEvent(QPaintEvent*) {
    // Colours follow the theme in force, so a theme switch while open repaints them right.
    const AppThemeData& t = themeDataOf(this);
    const WSemanticColors& c = t.appTheme.colors;
    const QString sheet =
        QStringLiteral(
            "#tag_filter_heading{color:%1;}"
            "#tag_filter_search{background:%2;color:%1;border:1px solid %3;border-radius:8px;padding:4px 8px;}"
            "#tag_filter_search:focus{border:1px solid %4;}"
            "#tag_filter_clear{background:transparent;border:none;color:%5;padding:4px 8px;}"
            "#tag_filter_divider{background:%3;border:none;}"
            "#tag_filter_rows{background:transparent;color:%1;}")
            .arg(c.textPrimary.name(), c.fillField.name(), c.border200.name(), c.borderFocus.name(),
                 c.textBrand.name()) +
        t.scrollBarStyleSheet();
    if (styleSheet() != sheet) {
        setStyleSheet(sheet);
        QPalette pal = search_->palette();
        pal.setColor(QPalette::PlaceholderText, c.textTertiary);
        search_->setPalette(pal);
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(path, c.surfaceMenu);
    p.setPen(QPen(c.border200, 1));
    p.drawPath(path);
}

EntryTagsFilterButton::EntryTagsFilterButton(QStringList availableTags, QStringList selectedTags,
                                             std::function<void(const QStringList&)> onChanged, QWidget* parent)
    : QWidget(parent), available_(std::move(availableTags)), selected_(std::move(selectedTags)),
      onChanged_(std::move(onChanged)) {
    setObjectName(QStringLiteral("entry_tags_filter"));
    auto* layout = new QHBoxLayout(this);
    // Room for the badge dot beyond the button's top right corner.
    layout->setContentsMargins(0, 9, 9, 0);
    QPointer<EntryTagsFilterButton> self(this);
    button_ = new WIconButton({Translate(QStringLiteral("lblDisplaySettings")),
                               [self] {
                                   if (self)
                                       self->toggle();
                               },
                               WIcon{kGlyph}, 18, std::nullopt},
                              this);
    layout->addWidget(button_);
    button_->installEventFilter(this);
    badge_ = new BadgeDot(this);
    badge_->setVisible(!selected_.isEmpty());
}

EntryTagsFilterButton::~EntryTagsFilterButton() {
    close();
}

QWidget* EntryTagsFilterButton::button() const {
    return button_;
}

void EntryTagsFilterButton::setTags(QStringList availableTags, QStringList selectedTags) {
    available_ = std::move(availableTags);
    selected_ = std::move(selectedTags);
    if (panel_)
        panel_->takeOver(available_, selected_);
    badge_->setVisible(!selected_.isEmpty());
}

QPoint EntryTagsFilterButton::panelPosition(const QRect& button) {
    return QPoint(button.right() + 1 - TagCheckList::kWidth, button.bottom() + 1 + 8);
}

void EntryTagsFilterButton::toggle() {
    if (panel_) {
        close();
        return;
    }
    OverlayLayer* layer = OverlayLayer::of(this);
    if (!layer)
        return;
    QPointer<EntryTagsFilterButton> self(this);
    auto* barrier = new TapBarrier([self] {
        if (self)
            self->close();
    });
    layer->addPopup(barrier);
    barrier->setGeometry(layer->window()->rect());
    barrier->show();
    barrier_ = barrier;
    auto* panel = new TagCheckList(available_, selected_, [self](const QStringList& tags) {
        if (!self)
            return;
        self->selected_ = tags;
        self->badge_->setVisible(!tags.isEmpty());
        if (self->onChanged_)
            self->onChanged_(tags);
    });
    auto* shadow = new QGraphicsDropShadowEffect(panel);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 38));
    panel->setGraphicsEffect(shadow);
    layer->addPopup(panel);
    panel_ = panel;
    auto* caret = new UpArrow;
    layer->addPopup(caret);
    caret_ = caret;
    place();
    panel->show();
    caret->show();
}

void EntryTagsFilterButton::place() {
    OverlayLayer* layer = OverlayLayer::of(this);
    if (!layer || !panel_)
        return;
    const QRect button(layer->mapFrom(button_, QPoint(0, 0)), button_->size());
    QPoint at = panelPosition(button);
    at.setX(std::max(8, at.x()));
    panel_->adjustSize();
    panel_->move(at);
    if (caret_)
        caret_->move(button.center().x() - 7, button.bottom() + 1 + 9 - 8);
    if (barrier_)
        barrier_->setGeometry(layer->window()->rect());
    panel_->raise();
    if (caret_)
        caret_->raise();
}

void EntryTagsFilterButton::close() {
    for (QWidget* w : {static_cast<QWidget*>(panel_.data()), barrier_.data(), caret_.data()}) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    panel_ = nullptr;
    barrier_ = nullptr;
    caret_ = nullptr;
}

bool EntryTagsFilterButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QWidget::eventFilter(watched, event);
}

void EntryTagsFilterButton::resizeEvent(QResizeEvent*) {
    const QRect b = button_->geometry();
    // 10 across, reaching 8.5 beyond the button's top and right edges.
    badge_->setGeometry(QRectF(b.right() + 1 + 8.5 - 10, b.top() - 8.5, 10, 10).toAlignedRect());
    badge_->raise();
}

} // namespace strovane
