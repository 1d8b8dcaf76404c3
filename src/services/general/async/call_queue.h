#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

namespace strovane {

// A turn in the queue: opened when every task before it has finished.
class CallQueueTurn : public QObject {
    Q_OBJECT
public:
    bool isOpen() const { return open_; }
    void open() {
        open_ = true;
        emit opened();
    }

signals:
    void opened();

private:
    bool open_ = false;
};

// Runs asynchronous calls one at a time, in the order they were handed in, for the whole program.
// A failing call fails only its own caller; the queue goes on. UI thread only.
class CallQueue {
public:
    CallQueue() = delete;

    template <typename T> static QCoro::Task<T> add(std::function<QCoro::Task<T>()> task) {
        std::shared_ptr<CallQueueTurn> turn = enqueue();
        if (!turn->isOpen())
            co_await qCoro(turn.get(), &CallQueueTurn::opened);
        // The next call starts once this one has ended, whichever way it ends.
        struct Finish {
            ~Finish() { CallQueue::finished(); }
        } finish;
        QCoro::Task<T> running = task();
        co_return co_await std::move(running);
    }

    // How many calls wait or run.
    static std::size_t pending();

private:
    static std::shared_ptr<CallQueueTurn> enqueue();
    static void finished();
    static void runNext();
};

} // namespace strovane
