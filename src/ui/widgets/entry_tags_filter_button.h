#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace strovane {

class WIconButton;

// The tag filter's rules: which rows the panel lists and how a tap changes the selection.
namespace tag_filter {
// Stands for the entries without a tag; the zero-width space keeps it apart from typed tags.
inline const QString kNoTag = QStringLiteral("\u200B__tqz_no_tag__");
// The no-tag row first, then the tags containing the search text (case ignored), in their order.
QStringList visibleItems(const QStringList& available, const QString& search);
// The selection after a tap on the row of `tag`: removed when there, appended otherwise.
QStringList toggled(QStringList selected, const QString& tag);
// The row's caption: the translated "no tag" for the marker, the tag itself otherwise.
QString label(const QString& item);
} // namespace tag_filter

class TagCheckList;

// The small filter button at the end of an entry list's search row. It opens a panel under it
// listing the tags with a check box each, a search box and a clear action, and reports every
// change of the ticked set at once; the list's owner does the filtering.
class EntryTagsFilterButton : public QWidget {
    Q_OBJECT

public:
    EntryTagsFilterButton(QStringList availableTags, QStringList selectedTags,
                          std::function<void(const QStringList&)> onChanged, QWidget* parent = nullptr);
    ~EntryTagsFilterButton() override;

    // The owner's new values; an open panel takes over a selection that differs from its own.
    void setTags(QStringList availableTags, QStringList selectedTags);

    bool isPanelShown() const { return panel_ != nullptr; }
    bool showsBadge() const { return !selected_.isEmpty(); }
    QWidget* badge() const { return badge_; }
    TagCheckList* panel() const { return panel_; }
    QWidget* button() const;
    // Shows the panel when hidden, hides it when shown.
    void toggle();
    void close();

    // The panel's top-left corner for a button at `button` (window coordinates), 300 wide.
    static QPoint panelPosition(const QRect& button);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QStringList available_;
    QStringList selected_;
    std::function<void(const QStringList&)> onChanged_;
    WIconButton* button_ = nullptr;
    QWidget* badge_ = nullptr;
    QPointer<TagCheckList> panel_;
    QPointer<QWidget> barrier_;
    QPointer<QWidget> caret_;
};

// The panel's content: heading, search box, clear action and the checkable rows.
class TagCheckList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 300;

    TagCheckList(QStringList available, QStringList selected, std::function<void(const QStringList&)> onChanged,
                 QWidget* parent = nullptr);

    void takeOver(const QStringList& available, const QStringList& selected);
    const QStringList& selected() const { return selected_; }
    QLineEdit* searchBox() const { return search_; }
    QPushButton* clearButton() const { return clear_; }
    QListWidget* rows() const { return rows_; }
    void toggleItem(const QString& item);
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    QStringList available_;
    QStringList selected_;
    std::function<void(const QStringList&)> onChanged_;
    QLineEdit* search_ = nullptr;
    QPushButton* clear_ = nullptr;
    QListWidget* rows_ = nullptr;
};

} // namespace strovane
