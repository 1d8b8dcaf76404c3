#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QFrame;
class QPushButton;

namespace strovane {

struct StrovaneDialogOptions {
    // Translation keys or texts; empty gives "lblOk" and "lblCancel".
    QString okButtonTitle;
    QString cancelButtonTitle;
    // The confirming button takes the error colour.
    bool isDestructiveAction = false;
    // Escape or a click on the barrier closes the dialog as not confirmed.
    bool dismissible = true;
    bool showCancel = true;
    int width = 350;
};

// The program's standard modal dialog, as shown in a window's overlay layer: a barrier over the
// window that takes the input, with a card in the middle.
class StrovaneDialog : public QWidget {
    Q_OBJECT

public:
    StrovaneDialog(const QString& title, const QString& content, const StrovaneDialogOptions& options,
                   QWidget* parent = nullptr);
    ~StrovaneDialog() override;

    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QFrame* card() const { return card_; }

    // Closes the dialog with this answer; only the first answer counts.
    void finish(bool confirmed);

signals:
    // Emitted exactly once: on an answer, or as not confirmed when the dialog goes away unanswered.
    void finished(bool confirmed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab stays among the dialog's buttons: the content behind the barrier is out of reach.
    bool focusNextPrevChild(bool next) override;

private:
    StrovaneDialogOptions options_;
    QFrame* card_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPointer<QWidget> previousFocus_;
    bool finished_ = false;
};

class DialogHelper {
public:
    // Shows the standard dialog in the overlay layer of `context`'s window and answers whether the
    // user confirmed. `title` and `content` are translation keys or texts. Without a context, or
    // when the window goes away first, the answer is false.
    static QCoro::Task<bool> showStrovaneDialog(QWidget* context, QString title, QString content,
                                                StrovaneDialogOptions options = {});
};

} // namespace strovane
