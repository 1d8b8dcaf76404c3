#pragma once

#include <QMainWindow>

namespace strovane {

// The main window: "Quorlen Password Manager", at least 1080 by 850.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr const char* title = "Quorlen Password Manager";

    explicit MainWindow(QWidget* parent = nullptr);
};

// A secondary window of a process started as "multi_window": frameless, not in the task bar. A
// close request leaves it open: the main window decides when it is shown or hidden.
class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    explicit SecondaryWindow(const QString& windowTitle, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace strovane
