#pragma once

#include "store/objectstore_gen/ob_model.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"

#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

#include <gtest/gtest.h>

namespace strovane::test {

// QCoro 0.8's waitFor never returns when the task throws; this one hands the exception to the caller.
template <typename T> T await(QCoro::Task<T> task) {
    std::exception_ptr error;
    auto guarded = [&](QCoro::Task<T> t) -> QCoro::Task<std::optional<T>> {
        try {
            co_return co_await std::move(t);
        } catch (...) {
            error = std::current_exception();
            co_return std::nullopt;
        }
    };
    auto result = QCoro::waitFor(guarded(std::move(task)));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void> task) {
    std::exception_ptr error;
    auto guarded = [&](QCoro::Task<void> t) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (...) {
            error = std::current_exception();
        }
    };
    QCoro::waitFor(guarded(std::move(task)));
    if (error)
        std::rethrow_exception(error);
}

// A fresh store in a temporary directory, opened with the program's model.
class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = obstore::Store::open(path(), getObjectBoxModel());
    }
    void TearDown() override {
        if (store_)
            store_->close();
    }
    QString path(const QString& name = QStringLiteral("objectbox_test")) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    std::shared_ptr<obstore::Store> store_;
};

} // namespace strovane::test
