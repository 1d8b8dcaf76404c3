#pragma once

#include "core/time/clock.h"
#include "core/time/debouncer.h"
#include "model/business/cloud_enums.h"
#include "ui/theme/icon_registry.h"
#include "ui/widgets/overlay_menu.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include <QLabel>
#include <QLineEdit>
#include <QListView>

namespace strovane {

class WDropdownBox;
namespace animations {
class Breathing;
}

// One choice of a drop-down. The label is a translation key or a finished text.
struct WDropdownMenuEntry {
    QVariant value;
    QString label;
    bool enabled = true;
    std::optional<WIcon> leadingIcon;
    QString tooltipMessage;

    static constexpr const char* kSeparator = "Separator";
    static constexpr const char* kTitle = "DropdownTitle";
    static constexpr const char* kAllItems = "__ALL_ITEMS__";

    bool isSeparator() const { return value.toString() == QLatin1String(kSeparator); }
    bool isTitle() const { return value.toString() == QLatin1String(kTitle); }
    // The text the row shows: translated, a heading upper-cased first.
    QString shownLabel() const;
};

// A rule between groups: never a pickable row.
WDropdownMenuEntry WDropdownSeparator();

// Plain choices as menu entries, one for one (an item without a name gets the empty label).
std::vector<WDropdownMenuEntry> entriesFromItems(const std::vector<biz::DropdownValue>& items);

// Lower-cased with accents folded.
QString foldForSearch(const QString& text);
// Whether the entry's translated or untranslated label contains the search text (both folded).
bool matchesSearch(const WDropdownMenuEntry& entry, const QString& search);

// The rows of an open drop-down menu: the shown entries of the field's list. Each row's key
// ("wdropdown_option_" and the value as text) is its KeyRole.
class WDropdownModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { KeyRole = Qt::UserRole + 1, EntryIndexRole, SeparatorRole, TitleRole, EnabledRole };

    void setEntries(std::shared_ptr<const std::vector<WDropdownMenuEntry>> entries);
    // Shows the entries matching `search` (all for an empty text), in their order.
    void filter(const QString& search);
    const WDropdownMenuEntry& entryAt(int row) const;
    int shownCount() const { return static_cast<int>(shown_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::shared_ptr<const std::vector<WDropdownMenuEntry>> entries_;
    // Folded labels, worked out once per list: translated, then as given.
    std::vector<std::pair<QString, QString>> folded_;
    std::vector<int> shown_;
};

// The program's drop-down field, single choice: a box showing the chosen entry (or the hint)
// that opens a menu of the entries under it, with a filter box when asked for and there are at
// least two entries. Typing in the filter box filters 250 ms after the last keystroke.
class WDropdown : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFilterDelay{250};
    static constexpr int kMenuMaxHeight = 250;

    struct Config {
        QVariant value;
        QString label; // translation key; no caption row when empty
        bool isRequired = false;
        std::vector<WDropdownMenuEntry> entries;
        // Plain choices, taken only when `entries` is empty.
        std::vector<biz::DropdownValue> items;
        std::function<void(const QVariant&)> onChanged;
        bool searchEnabled = false;
        QString hint; // translation key
        std::optional<QColor> fillColor;
        bool enabled = true;
        bool dense = false;
        std::optional<QMargins> contentPadding; // 20 left and right, 5 above and below
        std::function<void(bool)> onMenuStateChange;
        bool loading = false;
        bool hasSplitWidget = false; // set when splitWidget is given
        // Right of the body with a 12-pixel gap; then, flush at the far right, the split widget.
        // The field takes both over when it is built; later configurations ignore them.
        QWidget* trailingWidget = nullptr;
        QWidget* splitWidget = nullptr;
        Clock* clock = nullptr;
    };

    explicit WDropdown(Config config, QWidget* parent = nullptr);
    ~WDropdown() override;

    // A new configuration; a different entries list resets the shown entries, and a value no
    // entry holds clears the shown choice.
    void setConfig(Config config);
    const Config& config() const { return config_; }

    bool isMenuOpen() const { return menu_ != nullptr; }
    bool hasFilterBox() const;
    QWidget* body() const;
    QLineEdit* filterBox() const { return filter_; }
    QListView* list() const { return list_; }
    WDropdownModel* model() const { return model_; }
    // The label the closed box shows, empty when it shows the hint or nothing.
    QString selectedLabel() const { return selected_ ? selected_->shownLabel() : QString(); }
    bool showsHint() const { return !selected_ && !config_.hint.isEmpty(); }

    // Opens or closes the menu, as a tap on the box does.
    void toggleMenu();
    // Picks the shown row `row` (as a click on it does); disabled rows and rules are ignored.
    void pickRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openMenu();
    void closeMenu(bool tellState);
    void syncSelected();
    void applyFilter();

    Config config_;
    std::shared_ptr<const std::vector<WDropdownMenuEntry>> entries_;
    std::optional<WDropdownMenuEntry> selected_;
    WDropdownBox* body_ = nullptr;
    QLabel* caption_ = nullptr;
    QPointer<OverlayMenu> menu_;
    QPointer<QLineEdit> filter_;
    QPointer<QListView> list_;
    WDropdownModel* model_ = nullptr;
    std::unique_ptr<Debouncer> debouncer_;
    animations::Breathing* pulse_ = nullptr;
    friend class WDropdownBox;
};

} // namespace strovane
