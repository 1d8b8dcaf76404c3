#include "ui/widgets/hybrid_swap.h"

#include "ui/theme/animation_policy.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace strovane {

HybridSwap::HybridSwap(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)), clock_(config_.clock ? config_.clock : &Clock::system()) {
    setObjectName(QStringLiteral("hybrid_swap"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    startFetch(true);
}

HybridSwap::~HybridSwap() {
    *alive_ = false;
    cancelTimers();
}

void HybridSwap::setFetchKey(const QVariant& key) {
    if (key == config_.fetchKey)
        return;
    config_.fetchKey = key;
    startFetch(false);
}

void HybridSwap::cancelTimers() {
    if (skeletonTimer_)
        skeletonTimer_->cancel();
    if (flushTimer_)
        flushTimer_->cancel();
}

double HybridSwap::shownOpacity() const {
    if (phase_ == Phase::stale)
        return config_.staleOpacity;
    return 1.0;
}

void HybridSwap::startFetch(bool first) {
    const int generation = ++generation_;
    cancelTimers();
    pending_.reset();
    const bool animations = AnimationPolicy::animationsEnabled();
    if (!first && data_.isValid() && phase_ != Phase::skeleton && animations)
        phase_ = Phase::stale;
    QPointer<HybridSwap> self(this);
    skeletonTimer_ = clock_->schedule(config_.skeletonDelay, [self, generation] {
        if (!self || self->generation_ != generation || self->phase_ == Phase::skeleton)
            return;
        self->skeletonShownAt_ = self->clock_->now();
        self->show(Phase::skeleton);
    });
    if (!first)
        show(phase_);
    runFetch(generation);
}

QCoro::Task<void> HybridSwap::runFetch(int generation) {
    std::shared_ptr<bool> alive = alive_;
    QVariant value;
    bool failed = false;
    try {
        auto fetch = config_.fetch;
        auto task = fetch();
        value = co_await std::move(task);
    } catch (...) {
        failed = true;
    }
    if (!*alive || generation_ != generation)
        co_return;
    if (failed) {
        cancelTimers();
        skeletonShownAt_.reset();
        pending_.reset();
        show(data_.isValid() ? Phase::data : Phase::initial);
        co_return;
    }
    onDataArrived(value);
}

void HybridSwap::onDataArrived(const QVariant& value) {
    if (phase_ == Phase::skeleton && AnimationPolicy::animationsEnabled()) {
        const qint64 shownFor = skeletonShownAt_ ? skeletonShownAt_->msecsTo(clock_->now()) : 0;
        const qint64 remainder = config_.minSkeleton.count() - shownFor;
        if (remainder > 0) {
            pending_ = value;
            if (flushTimer_)
                flushTimer_->cancel();
            QPointer<HybridSwap> self(this);
            flushTimer_ = clock_->schedule(std::chrono::milliseconds(remainder), [self] {
                if (self)
                    self->flushPendingData();
            });
            return;
        }
    }
    if (skeletonTimer_)
        skeletonTimer_->cancel();
    data_ = value;
    dataVersion_ = generation_;
    skeletonShownAt_.reset();
    show(Phase::data);
}

void HybridSwap::flushPendingData() {
    if (!pending_)
        return;
    data_ = *pending_;
    pending_.reset();
    dataVersion_ = generation_;
    skeletonShownAt_.reset();
    show(Phase::data);
}

void HybridSwap::show(Phase phase) {
    const Phase previous = phase_;
    const int previousVersion = property("shownVersion").toInt();
    phase_ = phase;
    // Data and stale share one view (the same data version): dimming does not rebuild it.
    const bool keepView = shown_ && (phase == Phase::data || phase == Phase::stale) &&
                          (previous == Phase::data || previous == Phase::stale) && previousVersion == dataVersion_;
    if (!keepView) {
        if (shown_)
            shown_->deleteLater();
        shown_ = nullptr;
        QWidget* next = nullptr;
        if ((phase == Phase::data || phase == Phase::stale) && config_.builder)
            next = config_.builder(data_);
        else if (phase == Phase::skeleton && config_.skeletonBuilder)
            next = config_.skeletonBuilder();
        if (next) {
            layout()->addWidget(next);
            next->show();
            shown_ = next;
        }
        setProperty("shownVersion", dataVersion_);
    }
    if (shown_) {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(shown_->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(shown_);
            shown_->setGraphicsEffect(effect);
        }
        effect->setOpacity(shownOpacity());
    }
}

} // namespace strovane
