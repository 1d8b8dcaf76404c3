#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

namespace strovane::rx::test {

// Lets a test decide when an awaited step of an asynchronous build finishes.
class Gate : public QObject {
    Q_OBJECT
public:
    void open(int value) { emit opened(value); }
signals:
    void opened(int value);
};

// One event-loop turn: queued disposals and rebuilds run.
inline void turn() {
    QCoreApplication::processEvents();
}

} // namespace strovane::rx::test
