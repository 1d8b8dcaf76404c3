#pragma once

#include "core/time/clock.h"
#include "ui/widgets/callout_placement.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include <QVariantAnimation>

class QGraphicsOpacityEffect;

namespace strovane {

// The steps of the feature tour.
enum class ShowcaseId { account, enlargePassword, vault, vaultSelector };

// What the tour registry holds for each attached anchor.
class ShowcaseAnchorHandle {
public:
    virtual ~ShowcaseAnchorHandle() = default;
    // Asks the registry again whether to show the callout.
    virtual void refreshShowcase() = 0;
};

// The tour registry as the anchors see it; the application's tour service implements it.
class ShowcaseRegistryInterface {
public:
    virtual ~ShowcaseRegistryInterface() = default;
    virtual void attach(ShowcaseId id, ShowcaseAnchorHandle* anchor) = 0;
    virtual void detach(ShowcaseId id, ShowcaseAnchorHandle* anchor) = 0;
    // Whether `anchor` is the one to show the callout of `id` now.
    virtual bool isVisibleFor(ShowcaseId id, const ShowcaseAnchorHandle* anchor) const = 0;
    // Marks the step seen and moves the tour on.
    virtual void complete(ShowcaseId id) = 0;
};

// The speech-bubble callout of a tour step: a rounded box with an arrow pointing at the control,
// the message and a close action. It waits its entrance delay, then fades and slides in (300 ms).
class PortalCallout : public QWidget {
    Q_OBJECT

public:
    static constexpr int kArrowDepth = 8;

    struct Config {
        QString message;
        QString actionLabel;
        std::function<void()> onAction;
        int maxWidth = 280;
        std::chrono::milliseconds entranceDelay{300};
        CalloutArrowSide arrowSide = CalloutArrowSide::top;
        Clock* clock = nullptr;
    };

    explicit PortalCallout(Config config, QWidget* parent = nullptr);
    ~PortalCallout() override;

    // Where along its side the arrow points (the middle until set), clamped to [15, extent - 15].
    void setArrowCenter(std::optional<double> center);
    double arrowCenterDrawn() const;
    // The fade value: 0 before the entrance, 1 once in.
    double fade() const { return fade_; }
    QWidget* actionButton() const { return action_; }

    // The arrow centre actually drawn for a side of `extent` pixels.
    static double clampArrowCenter(std::optional<double> center, double extent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setFade(double value);

    Config config_;
    std::optional<double> arrowCenter_;
    double fade_ = 0;
    QWidget* action_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    std::shared_ptr<ScheduledCall> entrance_;
    QPointer<QVariantAnimation> animation_;
    QPoint restPos_;
    bool placed_ = false;

    friend class ShowcaseAnchor;
};

// Wraps a control that a tour step explains: registers with the tour registry and, while its step
// is the one to show, shows a PortalCallout beside the control in the window's overlay layer.
class ShowcaseAnchor : public QObject, public ShowcaseAnchorHandle {
    Q_OBJECT

public:
    struct Config {
        ShowcaseId id = ShowcaseId::account;
        QString message; // already translated
        CalloutArrowSide arrowSide = CalloutArrowSide::top;
        int maxWidth = 280;
        ShowcaseRegistryInterface* registry = nullptr;
        Clock* clock = nullptr;
    };

    // The anchor lives as long as `child`.
    static ShowcaseAnchor* attach(QWidget* child, Config config);
    ~ShowcaseAnchor() override;

    void refreshShowcase() override;
    PortalCallout* callout() const { return callout_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShowcaseAnchor(QWidget* child, Config config);
    void place();

    QPointer<QWidget> child_;
    Config config_;
    QPointer<PortalCallout> callout_;
    bool refreshQueued_ = false;
};

} // namespace strovane
