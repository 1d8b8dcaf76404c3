#pragma once

#include "ui/theme/icon_registry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace strovane {

// The empty-list message: the empty-state glyph, faint, with the message over it.
class EmptyData : public QWidget {
    Q_OBJECT

public:
    explicit EmptyData(QString message, int iconSize = 80, int textSize = 16, double scale = 1.0,
                       QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString message_;
    int iconSize_;
    int textSize_;
    double scale_;
};

// A section's caption with 5 pixels below it.
class SectionHeader : public QLabel {
    Q_OBJECT

public:
    SectionHeader(const QString& text, const QColor& color, int fontSize, int fontWeight, QWidget* parent = nullptr);
};

// A badge with the change count when above 0, else a plain 8-pixel dot; both in the brand colour.
class ChangeIndicatorDot : public QWidget {
    Q_OBJECT

public:
    explicit ChangeIndicatorDot(std::optional<int> count = std::nullopt, QWidget* parent = nullptr);
    void setCount(std::optional<int> count);
    bool showsNumber() const { return count_.value_or(0) > 0; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<int> count_;
};

// The 6-pixel dot of the default vault; the gutter is an 11-pixel slot holding it or nothing, so
// rows with and without it line up.
class DefaultVaultDotGutter : public QWidget {
    Q_OBJECT

public:
    explicit DefaultVaultDotGutter(bool showDot, QWidget* parent = nullptr);
    bool showsDot() const { return showDot_; }
    QSize sizeHint() const override { return QSize(11, 11); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool showDot_;
};

// The trailing chevron of a phone form section, led by the section's change marker: the count for
// the custom fields section, a dot for the others, nothing without changes.
class MobileSectionTrailingIndicator : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kCustomFieldsRoute = "entries/custom-fields";

    MobileSectionTrailingIndicator(QString route, QWidget* parent = nullptr);
    // The form's change counts by section route.
    void setChanges(const QHash<QString, int>& changes);
    int count() const { return count_; }
    // What shows before the chevron: none, a dot or the number.
    enum class Marker { none, dot, number };
    Marker marker() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString route_;
    int count_ = 0;
};

// A chip of the release-notes card, optionally struck through.
class ReleaseNoteChip : public QWidget {
    Q_OBJECT

public:
    ReleaseNoteChip(QString label, QColor background, QColor text, bool struckThrough, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QColor background_;
    QColor text_;
    bool struck_;
};

// A small tinted glyph that lights up under the mouse. The background is the given one or the
// glyph's colour at 15 % (dark theme) or 10 % (light); hovering lays white (dark) or black (light)
// at 10 % over it.
class Opacitycon : public QWidget {
    Q_OBJECT

public:
    struct Config {
        WIcon icon;
        QColor color;
        std::optional<QColor> background;
        QString tooltip;
        QMargins outerPadding{2, 0, 2, 0};
        QMargins innerPadding{2, 2, 2, 2};
        int size = 14;
    };
    explicit Opacitycon(Config config, QWidget* parent = nullptr);
    // The background drawn now.
    QColor currentBackground() const;
    bool isHovered() const { return hovered_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Config config_;
    bool hovered_ = false;
};

// A caution glyph beside an address field while its text starts with the plain web scheme.
class UrlSchemeWarningIcon : public QWidget {
    Q_OBJECT

public:
    explicit UrlSchemeWarningIcon(QLineEdit* field, QWidget* parent = nullptr);
    static bool isInsecure(const QString& address);
    bool isShown() const { return shown_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void sync();

    QPointer<QLineEdit> field_;
    bool shown_ = false;
};

// The camera as the code scanner sees it. Desktop Linux has none.
enum class CameraPermission { granted, denied, permanentlyDenied, unavailable };

class CameraService {
public:
    virtual ~CameraService() = default;
    virtual QCoro::Task<CameraPermission> status() = 0;
    virtual QCoro::Task<CameraPermission> request() = 0;
    // Opens the system settings of the program's permissions; the listener hears later changes.
    virtual void openPermissionSettings(std::function<void()> onPermissionChanged) = 0;
    // A view showing the camera picture and reporting each detection; null when there is no camera.
    virtual QWidget* createScannerView(std::function<void(const QStringList& codes)> onDetect) = 0;
    // This machine's camera: none here.
    static CameraService& platform();
};

// The code scanner: the camera picture while the camera may be used, otherwise a panel asking the
// user to allow it, with a button to the settings.
class StrovaneMobileScanner : public QWidget {
    Q_OBJECT

public:
    StrovaneMobileScanner(std::function<void(const QStringList&)> onDetect, CameraService* camera = nullptr,
                          QWidget* parent = nullptr);
    bool cameraGranted() const { return granted_; }
    QCoro::Task<void> handleCameraPermission();

private:
    void rebuild();

    CameraService* camera_;
    std::function<void(const QStringList&)> onDetect_;
    bool granted_ = false;
    QWidget* content_ = nullptr;
};

} // namespace strovane
