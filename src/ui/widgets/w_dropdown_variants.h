#pragma once

#include "core/time/clock.h"
#include "core/time/debouncer.h"
#include "ui/widgets/w_dropdown.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>

namespace strovane {

// The selection rules of a multi-choice drop-down. Values are texts; every list handed back keeps
// one invariant: the "__ALL_ITEMS__" marker stands first exactly when every entry's value is there
// too, followed by the values of all entries in entry order.
namespace multi_select {
// "__ALL_ITEMS__" followed by every entry's value (rules excluded), in entry order.
QStringList all(const std::vector<WDropdownMenuEntry>& entries);
bool isTicked(const QStringList& selected, const QString& value);
// The selection after pressing the row of `value`.
QStringList toggled(const std::vector<WDropdownMenuEntry>& entries, const QStringList& selected, const QString& value);
// The selection after the delete button of the chip of `value` (the marker for the all chip).
QStringList removed(const std::vector<WDropdownMenuEntry>& entries, const QStringList& selected, const QString& value);
} // namespace multi_select

class WMultiSelectBox;

// The multi-choice drop-down: the chosen values as removable chips; its menu lists every entry
// with a check box, a filter box and a select-all box, and stays open while the user ticks. The
// field never changes its selection itself: the caller passes the new one back.
class WMultiSelectDropdown : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString label; // translation key; no caption row when empty
        bool isRequired = false;
        std::vector<WDropdownMenuEntry> entries;
        // Plain choices, taken only when `entries` is empty.
        std::vector<biz::DropdownValue> items;
        // Every choice whose chip may be shown, also those `entries` leaves out; `entries` when empty.
        std::vector<WDropdownMenuEntry> allEntries;
        QStringList selectedValues;
        std::function<void(const QStringList&)> onSelectionChanged;
        std::optional<QColor> fillColor;
        bool enabled = true;
        bool dense = false;
        std::optional<QMargins> contentPadding;
        QString allEntriesMessage; // translation key; "lblIncludeAllEntries" when empty
        bool showAllEntriesChipWhenAllSelected = true;
        Clock* clock = nullptr;
    };

    explicit WMultiSelectDropdown(Config config, QWidget* parent = nullptr);
    ~WMultiSelectDropdown() override;

    const Config& config() const { return config_; }
    // The caller's new selection (what onSelectionChanged proposed, or anything else).
    void setSelectedValues(QStringList values);
    void setEntries(std::vector<WDropdownMenuEntry> entries);

    bool hasFilterBox() const { return config_.entries.size() >= 2; }
    bool isMenuOpen() const { return menu_ != nullptr; }
    QWidget* body() const;
    QLineEdit* filterBox() const { return filter_; }
    QCheckBox* selectAllBox() const { return selectAll_; }
    WDropdownModel* model() const { return model_; }
    // The captions of the chips the closed field shows, in order.
    QStringList chipLabels() const;

    void toggleMenu();
    // Presses the shown row `row`; disabled rows and rules are ignored.
    void tickRow(int row);
    void setAllTicked(bool ticked);
    // Presses the delete button of the chip of `value`.
    void removeChip(const QString& value);

private:
    friend class WMultiSelectBox;
    struct Chip {
        QString value;
        QString label;
        std::optional<WIcon> icon;
    };
    std::vector<Chip> chips() const;
    void openMenu();
    void applyFilter();
    void emitSelection(const QStringList& values);

    Config config_;
    WMultiSelectBox* body_ = nullptr;
    QLabel* caption_ = nullptr;
    QPointer<OverlayMenu> menu_;
    QPointer<QLineEdit> filter_;
    QPointer<QCheckBox> selectAll_;
    QPointer<QListView> list_;
    WDropdownModel* model_ = nullptr;
    std::unique_ptr<Debouncer> debouncer_;
};

// The inline-search drop-down: a free-text box whose menu suggests the entries matching what is
// typed (250 ms after the last keystroke); picking one writes its value into the box. No callback:
// the caller reads the box.
class WInlineSearchDropdown : public QWidget {
    Q_OBJECT

public:
    struct Config {
        std::vector<WDropdownMenuEntry> entries;
        bool enabled = true;
        bool dense = false;
        std::optional<QColor> fillColor;
        QString text;
        Clock* clock = nullptr;
    };

    explicit WInlineSearchDropdown(Config config, QWidget* parent = nullptr);
    ~WInlineSearchDropdown() override;

    QLineEdit* textBox() const { return edit_; }
    QString text() const;
    void setEntries(std::vector<WDropdownMenuEntry> entries);
    bool isMenuOpen() const { return menu_ != nullptr; }
    WDropdownModel* model() const { return model_; }
    void toggleMenu();
    void pickRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openMenu();
    void applyFilter();

    Config config_;
    QWidget* box_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPointer<OverlayMenu> menu_;
    QPointer<QListView> list_;
    WDropdownModel* model_ = nullptr;
    std::unique_ptr<Debouncer> debouncer_;
};

// One result of a remote search: a brand logo of the icon cache.
struct WRemoteSearchResult {
    QString brandName;
    QString domain;
    QByteArray bytes;
    bool hasBackground = false;
};

// The remote-search drop-down: once at least three characters are typed and the user paused
// 500 ms, it asks the caller for results and lists them under the box. Only a search with results
// opens the menu; an empty reply or a shorter text closes it. A reply to an older text than the
// last one searched is dropped.
class WRemoteSearchDropdown : public QWidget {
    Q_OBJECT

public:
    enum class Phase { hint, loading, results };
    static constexpr std::chrono::milliseconds kSearchDelay{500};
    static constexpr int kMenuMaxHeight = 300;

    struct Config {
        QString hint; // a finished text
        std::function<QCoro::Task<std::vector<WRemoteSearchResult>>(QString)> onSearch;
        std::function<void(const WRemoteSearchResult&)> onSelected;
        bool enabled = true;
        bool dense = false;
        std::optional<QColor> fillColor;
        Clock* clock = nullptr;
    };

    explicit WRemoteSearchDropdown(Config config, QWidget* parent = nullptr);
    ~WRemoteSearchDropdown() override;

    QLineEdit* textBox() const { return edit_; }
    Phase phase() const { return phase_; }
    const std::vector<WRemoteSearchResult>& results() const { return results_; }
    bool isMenuOpen() const { return menu_ != nullptr; }
    void pickResult(int index);

private:
    QCoro::Task<void> triggerSearch(QString text);
    void openMenu();
    void closeMenu();
    void rebuildMenu();

    Config config_;
    QWidget* box_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPointer<OverlayMenu> menu_;
    Phase phase_ = Phase::hint;
    std::vector<WRemoteSearchResult> results_;
    std::unique_ptr<Debouncer> debouncer_;
    quint64 generation_ = 0;
    bool writing_ = false;
};

} // namespace strovane
