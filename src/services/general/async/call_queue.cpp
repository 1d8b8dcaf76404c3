#include "services/general/async/call_queue.h"

#include <QTimer>

namespace strovane {

namespace {

struct QueueState {
    std::deque<std::shared_ptr<CallQueueTurn>> waiting;
    bool busy = false;
};

QueueState& state() {
    static QueueState s;
    return s;
}

} // namespace

std::size_t CallQueue::pending() {
    return state().waiting.size() + (state().busy ? 1 : 0);
}

std::shared_ptr<CallQueueTurn> CallQueue::enqueue() {
    auto turn = std::make_shared<CallQueueTurn>();
    state().waiting.push_back(turn);
    runNext();
    return turn;
}

void CallQueue::runNext() {
    QueueState& s = state();
    if (s.busy || s.waiting.empty())
        return;
    s.busy = true;
    const std::shared_ptr<CallQueueTurn> turn = s.waiting.front();
    s.waiting.pop_front();
    turn->open();
}

void CallQueue::finished() {
    state().busy = false;
    // From the event loop: the caller that just finished is still unwinding its coroutine.
    QTimer::singleShot(0, [] { runNext(); });
}

} // namespace strovane
