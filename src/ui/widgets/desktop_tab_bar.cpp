#include "ui/widgets/desktop_tab_bar.h"

#include "core/i18n/translate.h"
#include "core/theme/theme_helper.h"
#include "ui/theme/theme_scope.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace strovane {

namespace {
constexpr int kStripHeight = 35;
constexpr int kTabHeight = 30;
constexpr int kTabPadding = 16;
constexpr int kStripPadding = 10;

QFont tabFont() {
    return WTextStyle{14, 500, 1.35}.font();
}
} // namespace

// The tab strip: translated labels, the selected one in the brand text colour over an indicator.
class TabStrip : public QWidget {
public:
    explicit TabStrip(DesktopCustomTabBar* owner) : QWidget(owner), owner_(owner) {
        setObjectName(QStringLiteral("tab_strip"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kStripHeight);
    }

    QRect tabRect(int index) const {
        const QFontMetrics fm(tabFont());
        int x = kStripPadding;
        for (int i = 0; i < owner_->labels().size(); ++i) {
            const int w = fm.horizontalAdvance(Translate(owner_->labels()[i])) + 2 * kTabPadding;
            if (i == index)
                return QRect(x, kStripHeight - kTabHeight - 2, w, kTabHeight);
            x += w;
        }
        return {};
    }
    QSize sizeHint() const override {
        const int n = static_cast<int>(owner_->labels().size());
        const QRect last = n > 0 ? tabRect(n - 1) : QRect(kStripPadding, 0, 0, 0);
        return QSize(last.right() + 1 + kStripPadding, kStripHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const WSemanticColors& c = appTheme(this).colors;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRect(0, height() - 1, width(), 1), c.border200);
        p.setFont(tabFont());
        for (int i = 0; i < owner_->labels().size(); ++i) {
            const QRect r = tabRect(i);
            const bool selected = i == owner_->currentIndex();
            if (i == hovered_) {
                QPainterPath path;
                path.addRoundedRect(QRectF(r), 6, 6);
                p.fillPath(path, appTheme(this).colors.overlayHover);
            }
            p.setPen(selected ? c.textBrand : c.textPrimary);
            p.drawText(r, Qt::AlignCenter, Translate(owner_->labels()[i]));
            if (selected)
                p.fillRect(QRect(r.left(), height() - 2, r.width(), 2), c.textBrand);
            if (selected && hasFocus()) {
                p.setPen(QPen(c.borderFocus, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int at = indexAt(e->position().toPoint());
        if (at != hovered_) {
            hovered_ = at;
            update();
        }
    }
    void leaveEvent(QEvent*) override {
        hovered_ = -1;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const int at = indexAt(e->position().toPoint());
        if (at >= 0)
            owner_->setCurrentIndex(at);
    }
    void keyPressEvent(QKeyEvent* e) override {
        const int n = static_cast<int>(owner_->labels().size());
        if (e->key() == Qt::Key_Right && owner_->currentIndex() + 1 < n)
            owner_->setCurrentIndex(owner_->currentIndex() + 1);
        else if (e->key() == Qt::Key_Left && owner_->currentIndex() > 0)
            owner_->setCurrentIndex(owner_->currentIndex() - 1);
        else
            QWidget::keyPressEvent(e);
    }

private:
    int indexAt(QPoint pos) const {
        for (int i = 0; i < owner_->labels().size(); ++i)
            if (tabRect(i).contains(pos))
                return i;
        return -1;
    }

    DesktopCustomTabBar* owner_;
    int hovered_ = -1;
};

namespace {
// Holds every page, shows the current one and takes its height (not the tallest page's).
class PageStack : public QStackedWidget {
public:
    using QStackedWidget::QStackedWidget;
    QSize sizeHint() const override { return currentWidget() ? currentWidget()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return currentWidget() ? currentWidget()->minimumSizeHint() : QSize(); }
};
} // namespace

DesktopCustomTabBar::DesktopCustomTabBar(QStringList labels, std::vector<QWidget*> pages, bool boundedHeight,
                                         QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), bounded_(boundedHeight) {
    setObjectName(QStringLiteral("desktop_tab_bar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    strip_ = new TabStrip(this);
    stripScroll_ = new QScrollArea(this);
    stripScroll_->setFrameShape(QFrame::NoFrame);
    stripScroll_->setWidget(strip_);
    stripScroll_->setWidgetResizable(true);
    stripScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripScroll_->setFixedHeight(kStripHeight);
    stripScroll_->setStyleSheet(QStringLiteral("QScrollArea,#qt_scrollarea_viewport,#tab_strip{background:transparent;"
                                               "border:none;}"));
    stripScroll_->viewport()->setAutoFillBackground(false);
    strip_->setAutoFillBackground(false);
    column->addWidget(stripScroll_);
    stack_ = new PageStack(this);
    column->addWidget(stack_, bounded_ ? 1 : 0);
    if (!bounded_)
        column->addStretch(0);
    rebuildPages(std::move(pages));
}

QWidget* DesktopCustomTabBar::strip() const {
    return strip_;
}

QWidget* DesktopCustomTabBar::page(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)] : nullptr;
}

QRect DesktopCustomTabBar::tabRect(int index) const {
    return strip_->tabRect(index);
}

void DesktopCustomTabBar::rebuildPages(std::vector<QWidget*> pages) {
    // Pages no longer given go; the others stay where they are, with their state.
    for (QWidget* old : pages_) {
        if (std::find(pages.begin(), pages.end(), old) == pages.end()) {
            QWidget* holder = old->parentWidget() && old->parentWidget()->parentWidget() &&
                                      qobject_cast<QScrollArea*>(old->parentWidget()->parentWidget())
                                  ? old->parentWidget()->parentWidget()
                                  : old;
            stack_->removeWidget(holder);
            holder->deleteLater();
        }
    }
    while (stack_->count() > 0)
        stack_->removeWidget(stack_->widget(0));
    for (QWidget* page : pages) {
        QWidget* holder = page;
        if (bounded_) {
            auto* scroll =
                qobject_cast<QScrollArea*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
            if (!scroll) {
                scroll = new QScrollArea;
                scroll->setFrameShape(QFrame::NoFrame);
                scroll->setWidgetResizable(true);
                scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                scroll->setWidget(page);
                scroll->setStyleSheet(themeDataOf(this).scrollBarStyleSheet() +
                                      QStringLiteral("QScrollArea{background:transparent;}"));
                scroll->viewport()->setAutoFillBackground(false);
            }
            holder = scroll;
        }
        stack_->addWidget(holder);
    }
    pages_ = std::move(pages);
    current_ = std::clamp(current_, 0, std::max(0, static_cast<int>(pages_.size()) - 1));
    stack_->setCurrentIndex(current_);
    strip_->updateGeometry();
    strip_->adjustSize();
    strip_->update();
    updateGeometry();
}

void DesktopCustomTabBar::setTabs(QStringList labels, std::vector<QWidget*> pages) {
    if (labels.size() != labels_.size()) {
        const QString selected = current_ < labels_.size() ? labels_[current_] : QString();
        const qsizetype found = labels.indexOf(selected);
        current_ = found >= 0 ? static_cast<int>(found) : 0;
    }
    labels_ = std::move(labels);
    rebuildPages(std::move(pages));
}

void DesktopCustomTabBar::setCurrentIndex(int index) {
    if (index < 0 || index >= labels_.size() || index == current_)
        return;
    current_ = index;
    stack_->setCurrentIndex(index);
    stack_->updateGeometry();
    updateGeometry();
    strip_->update();
    stripScroll_->ensureVisible(tabRect(index).center().x(), 0, tabRect(index).width() / 2 + kStripPadding, 0);
    emit currentChanged(index);
}

QSize DesktopCustomTabBar::sizeHint() const {
    const QSize pageHint = stack_->sizeHint();
    return QSize(std::max(strip_->sizeHint().width(), pageHint.width()), kStripHeight + pageHint.height());
}

QSize DesktopCustomTabBar::minimumSizeHint() const {
    return QSize(0, kStripHeight + (bounded_ ? 0 : stack_->minimumSizeHint().height()));
}

DesktopCustomToggleButtonGroup::DesktopCustomToggleButtonGroup(QStringList labels, std::function<void(int)> onChanged,
                                                               int selectedIndex, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), onChanged_(std::move(onChanged)), selected_(selectedIndex) {
    setObjectName(QStringLiteral("toggle_button_group"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DesktopCustomToggleButtonGroup::setSelectedIndex(int index) {
    selected_ = index;
    update();
}

int DesktopCustomToggleButtonGroup::segmentWidth() const {
    const QFontMetrics fm(WTextStyle{14, 500, 1.35}.font());
    int widest = 0;
    for (const QString& label : labels_)
        widest = std::max(widest, fm.horizontalAdvance(Translate(label)));
    return widest + 24;
}

QRect DesktopCustomToggleButtonGroup::segmentRect(int index) const {
    return QRect(4 + index * segmentWidth(), 4, segmentWidth(), 40 - 8);
}

QSize DesktopCustomToggleButtonGroup::sizeHint() const {
    return QSize(8 + segmentWidth() * static_cast<int>(labels_.size()), 40);
}

void DesktopCustomToggleButtonGroup::paintEvent(QPaintEvent*) {
    const AppThemeData& t = themeDataOf(this);
    const Brightness b = t.brightness;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ThemeHelper::geCustomDividerColor(b, t.dividerColor), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.setFont(WTextStyle{14, 500, 1.35}.font());
    for (int i = 0; i < labels_.size(); ++i) {
        const QRect r = segmentRect(i);
        if (i == selected_) {
            QPainterPath path;
            path.addRoundedRect(QRectF(r), 6, 6);
            p.fillPath(path, ThemeHelper::getDesktopSelectedTileColor(b));
        }
        p.setPen(ThemeHelper::getDesktopTextColor(b));
        p.drawText(r.adjusted(12, 0, -12, 0), Qt::AlignCenter, Translate(labels_[i]));
    }
    if (hasFocus()) {
        p.setPen(QPen(t.appTheme.colors.borderFocus, 1));
        p.drawRoundedRect(QRectF(segmentRect(std::max(0, selected_))).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
}

void DesktopCustomToggleButtonGroup::mouseReleaseEvent(QMouseEvent* event) {
    for (int i = 0; i < labels_.size(); ++i) {
        if (segmentRect(i).contains(event->position().toPoint())) {
            // Tapping the selected segment reports it again; the owner decides.
            if (onChanged_)
                onChanged_(i);
            return;
        }
    }
}

void DesktopCustomToggleButtonGroup::keyPressEvent(QKeyEvent* event) {
    const int n = static_cast<int>(labels_.size());
    int to = -1;
    if (event->key() == Qt::Key_Right && selected_ + 1 < n)
        to = selected_ + 1;
    else if (event->key() == Qt::Key_Left && selected_ > 0)
        to = selected_ - 1;
    if (to >= 0 && onChanged_)
        onChanged_(to);
    else
        QWidget::keyPressEvent(event);
}

} // namespace strovane
