#pragma once

#include <QMargins>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QVBoxLayout;

namespace strovane {

// One modal form in the window's overlay layer: a barrier over the window and a card placed by
// its owner. It closes once, with a result or none.
class FormDialog : public QWidget {
    Q_OBJECT

public:
    FormDialog(QWidget* window, QColor barrier, bool barrierDismissible);
    ~FormDialog() override;

    QFrame* card() const { return card_; }
    QVBoxLayout* column() const { return column_; }
    QString tag() const { return tag_; }
    void setTag(QString tag) { tag_ = std::move(tag); }
    // Places the card: `size` at the alignment (centred by default) of the window.
    void setCardGeometry(QSize size, Qt::Alignment alignment = Qt::AlignCenter);
    // Called on each window resize to size the card anew.
    void setCardSizer(std::function<QRect(QSize window)> sizer);

    // Closes with `result` (none: std::nullopt); only the first close counts.
    void finish(std::optional<QVariant> result);
    // The form `widget` lies in, if any.
    static FormDialog* of(QWidget* widget);

signals:
    void finished(std::optional<QVariant> result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QColor barrier_;
    bool barrierDismissible_;
    QFrame* card_;
    QVBoxLayout* column_;
    QString tag_;
    std::function<QRect(QSize)> sizer_;
    bool finished_ = false;
};

struct DesktopFormOptions {
    bool barrierDismissible = true;
    QMargins bodyPadding{15, 0, 15, 0};
    QWidget* bottomWidget = nullptr;
    std::optional<std::vector<QWidget*>> buttons;
    std::function<void()> closeFunction;
    Qt::Alignment crossAxisAlignment = Qt::AlignHCenter;
    std::function<void()> dismissedFunction;
    std::optional<double> height;
    bool showClose = false;
    QWidget* titleIcon = nullptr;
    QWidget* titleWidget = nullptr;
    std::optional<double> width;
};
struct DesktopDynamicFormOptions {
    std::optional<QColor> barrierColor;
    bool barrierDismissible = true;
    std::optional<std::vector<QWidget*>> buttons;
    std::function<void()> closeFunction;
    int minHeight = 150;
    bool removePadding = false;
    int width = 650;
};
struct DesktopOkCancelOptions {
    bool autoPopOnPrimaryCallback = true;
    QString cancelLabel = QStringLiteral("lblCancel");
    std::function<QCoro::Task<void>()> primaryCallback;
    QString primaryLabel;
    std::vector<QWidget*> secondaryActions;
    bool showTopClose = false;
};
struct DesktopDrawerOptions {
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool isMenu = true;
    std::optional<int> staticSize;
    double widthMultiplier = 0.25;
};

// Opens the desktop's modal forms, confirmations and drawers in the window's overlay layer, in
// the application's live theme. Every operation fails with "RefHolder not initialized" before the
// root container is set.
class DesktopFormHelper {
public:
    using FormOptions = DesktopFormOptions;
    using DynamicOptions = DesktopDynamicFormOptions;
    using OkCancelOptions = DesktopOkCancelOptions;
    using DrawerOptions = DesktopDrawerOptions;

    QCoro::Task<void> showForm(QWidget* context, QString title, QWidget* body, FormOptions options = {});
    QCoro::Task<std::optional<QVariant>> showForm2(QWidget* context, QWidget* titleWidget, QWidget* body,
                                                   std::vector<QWidget*> buttons);
    QCoro::Task<std::optional<QVariant>> showFormDynamic(QWidget* context, QString title, QWidget* body,
                                                         DynamicOptions options = {});
    // The first number is the height.
    QCoro::Task<std::optional<bool>> showOkCancelForm(QWidget* context, QString title, QWidget* body, int height,
                                                      int width, OkCancelOptions options = {});
    QCoro::Task<std::optional<QVariant>> showMenuDrawer(QWidget* context, QWidget* body, DrawerOptions options = {});

    // Closes the form `widget` lies in (the topmost form when it lies in none).
    static void pop(QWidget* widget, std::optional<QVariant> result = std::nullopt);

    // Geometry rules.
    static QSize formSize(QSize available, std::optional<double> width, std::optional<double> height);
    static int dynamicHeight(int contentHeight, int minHeight, int windowHeight);
    static int drawerWidth(const DrawerOptions& options, int windowWidth);
    // The next "desktop-form-N" tag; the number grows for the life of the process.
    static QString nextTag();

private:
    static FormDialog* open(QWidget* context, QColor barrier, bool dismissible);
};

} // namespace strovane
