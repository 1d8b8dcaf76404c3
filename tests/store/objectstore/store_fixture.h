#pragma once

#include "store/objectstore_gen/ob_model.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"

#include <QTemporaryDir>

#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane::test {

// Runs a task to its end; what it threw reaches the caller.
template <typename T> T await(QCoro::Task<T> task) { return wait(std::move(task)); }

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
