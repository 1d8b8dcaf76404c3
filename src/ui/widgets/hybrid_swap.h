#pragma once

#include "core/time/clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QStackedLayout;

namespace strovane {

// Shows fetched data without flicker: nothing while the fetch is quick, a placeholder when it
// takes longer than the skeleton delay (kept at least the minimum time once shown), the data when
// it arrives; on a new key the old data stays, dimmed, until the new data replaces it. Results of
// superseded fetches are dropped; a failed fetch keeps what was shown.
class HybridSwap : public QWidget {
    Q_OBJECT

public:
    enum class Phase { initial, data, stale, skeleton };

    struct Config {
        QVariant fetchKey;
        std::function<QCoro::Task<QVariant>()> fetch;
        std::function<QWidget*(const QVariant&)> builder;
        std::function<QWidget*()> skeletonBuilder;
        std::chrono::milliseconds skeletonDelay{250};
        std::chrono::milliseconds minSkeleton{400};
        double staleOpacity = 0.45;
        Clock* clock = nullptr;
    };

    explicit HybridSwap(Config config, QWidget* parent = nullptr);
    ~HybridSwap() override;

    // A key that differs from the current one starts a new fetch; an equal key fetches nothing.
    void setFetchKey(const QVariant& key);

    Phase phase() const { return phase_; }
    const QVariant& data() const { return data_; }
    int dataVersion() const { return dataVersion_; }
    QWidget* shown() const { return shown_; }
    // The opacity the shown view is drawn with.
    double shownOpacity() const;

private:
    void startFetch(bool first);
    QCoro::Task<void> runFetch(int generation);
    void onDataArrived(const QVariant& value);
    void flushPendingData();
    void show(Phase phase);
    void cancelTimers();

    Config config_;
    Clock* clock_;
    Phase phase_ = Phase::initial;
    QVariant data_;
    int dataVersion_ = -1;
    int generation_ = 0;
    std::shared_ptr<ScheduledCall> skeletonTimer_;
    std::shared_ptr<ScheduledCall> flushTimer_;
    std::optional<QDateTime> skeletonShownAt_;
    std::optional<QVariant> pending_;
    QPointer<QWidget> shown_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace strovane
