#include "app/main_window.h"

#include "app/window_mode.h"

#include <QCloseEvent>

namespace strovane {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QString::fromLatin1(title));
    setMinimumSize(MainWindowGeometry::minimumWidth, MainWindowGeometry::minimumHeight);
    setCentralWidget(new QWidget(this));
}

SecondaryWindow::SecondaryWindow(const QString& windowTitle, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool) {
    setWindowTitle(windowTitle);
}

void SecondaryWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

} // namespace strovane
