// A drop-down of 10,000 entries: opening the menu and one filter keystroke past the quiet period,
// against a stock list view over a sort-filter proxy with the same labels.

#include "core/rx/rx.h"
#include "core/time/clock.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/w_dropdown.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <map>

using namespace strovane;

namespace {

// Time moves only when told; due calls run in order.
class ManualClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(now_, Qt::UTC); }
    std::shared_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay, std::function<void()> callback) override {
        auto call = std::make_shared<Call>();
        call->callback = std::move(callback);
        calls_.emplace(now_ + delay.count(), call);
        return call;
    }
    void advance(std::chrono::milliseconds by) {
        now_ += by.count();
        while (!calls_.empty() && calls_.begin()->first <= now_) {
            auto call = calls_.begin()->second;
            calls_.erase(calls_.begin());
            if (call->active) {
                call->active = false;
                call->callback();
            }
        }
    }

private:
    struct Call : ScheduledCall {
        std::function<void()> callback;
        bool active = true;
        void cancel() override { active = false; }
        bool isActive() const override { return active; }
    };
    qint64 now_ = 0;
    std::multimap<qint64, std::shared_ptr<Call>> calls_;
};

QStringList labels() {
    QStringList out;
    for (int i = 0; i < 10000; ++i)
        out << QStringLiteral("Entry %1 %2").arg(i).arg(i % 7 == 0 ? QStringLiteral("crème") : QStringLiteral("vault"));
    return out;
}

struct Window {
    rx::ProviderContainer container;
    QWidget window;
    Window() {
        window.resize(800, 600);
        bindWindowTheme(&window, container, true);
        window.show();
        QApplication::processEvents();
    }
};

void BM_WDropdownOpenAndFilter(benchmark::State& state) {
    Window w;
    ManualClock clock;
    WDropdown::Config cfg;
    for (const QString& label : labels()) {
        WDropdownMenuEntry e;
        e.value = label;
        e.label = label;
        cfg.entries.push_back(std::move(e));
    }
    cfg.searchEnabled = true;
    cfg.clock = &clock;
    auto* dropdown = new WDropdown(std::move(cfg), &w.window);
    dropdown->setGeometry(20, 20, 300, 60);
    dropdown->show();
    QApplication::processEvents();
    for (auto _ : state) {
        dropdown->toggleMenu();
        dropdown->filterBox()->setText(QStringLiteral("crè"));
        clock.advance(WDropdown::kFilterDelay);
        dropdown->list()->repaint();
        benchmark::DoNotOptimize(dropdown->model()->shownCount());
        dropdown->toggleMenu();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WDropdownOpenAndFilter)->Unit(benchmark::kMillisecond);

void BM_ListViewProxyOpenAndFilter(benchmark::State& state) {
    Window w;
    QStringListModel source(labels());
    for (auto _ : state) {
        auto* proxy = new QSortFilterProxyModel;
        proxy->setSourceModel(&source);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        auto* view = new QListView(&w.window);
        proxy->setParent(view);
        view->setModel(proxy);
        view->setGeometry(20, 80, 300, 250);
        view->show();
        proxy->setFilterFixedString(QStringLiteral("crè"));
        view->repaint();
        benchmark::DoNotOptimize(proxy->rowCount());
        delete view;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ListViewProxyOpenAndFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerThemeFonts();
    AnimationPolicy::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
