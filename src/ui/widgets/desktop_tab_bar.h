#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollArea;
class QStackedWidget;

namespace strovane {

class TabStrip;

// A row of text tabs above one page per tab. Every page stays alive while the user switches tabs
// and while the tabs change. In a panel of fixed height each page scrolls on its own; otherwise
// the selected page sets the height.
class DesktopCustomTabBar : public QWidget {
    Q_OBJECT

public:
    // `labels` are translation keys; the bar takes over the pages.
    DesktopCustomTabBar(QStringList labels, std::vector<QWidget*> pages, bool boundedHeight = false,
                        QWidget* parent = nullptr);

    // New tabs. Pages already shown keep their state; pages no longer given are deleted. When the
    // number of tabs changes, the selected label is looked up in the new list (the first tab when
    // it is gone); otherwise the selected index stays.
    void setTabs(QStringList labels, std::vector<QWidget*> pages);

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index);
    const QStringList& labels() const { return labels_; }
    QWidget* page(int index) const;
    // The tab's rectangle in the strip (for clicks in tests).
    QRect tabRect(int index) const;
    QWidget* strip() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);

private:
    void rebuildPages(std::vector<QWidget*> pages);

    QStringList labels_;
    std::vector<QWidget*> pages_;
    int current_ = 0;
    bool bounded_ = false;
    TabStrip* strip_ = nullptr;
    QScrollArea* stripScroll_ = nullptr;
    QStackedWidget* stack_ = nullptr;
};

// A segmented control of text segments with one selected; the owner holds the selection and
// builds it anew (or calls setSelectedIndex) on a change.
class DesktopCustomToggleButtonGroup : public QWidget {
    Q_OBJECT

public:
    DesktopCustomToggleButtonGroup(QStringList labels, std::function<void(int)> onChanged, int selectedIndex,
                                   QWidget* parent = nullptr);

    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int segmentWidth() const;

    QStringList labels_;
    std::function<void(int)> onChanged_;
    int selected_ = 0;
};

} // namespace strovane
