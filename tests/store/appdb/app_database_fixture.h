#pragma once

#include "core/log/log_helper.h"
#include "store/appdb/app_database.h"
#include "store/store_notices.h"

#include "support/temp_home.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace strovane::test {

// Records what the stores tell the layers above.
class RecordingNotices : public StoreNotices {
public:
    void setBusinessApp(const appdb::BusinessApplication& app) override {
        businessApps.append(app.id.value_or(QString()));
    }
    void setZorvApp(const appdb::ZorvApplication& app) override { zorvApps.append(app.id.value_or(QString())); }
    void forgetPreAuthentication(const QString& url) override { forgottenUrls.append(url); }
    void showToast(const QString& key, int durationMs) override { toasts.append({key, durationMs}); }
    void showWarning(const QString& title, const QString& message) override { warnings.append(title + '/' + message); }
    bool isZorv() override { return zorv; }

    QStringList businessApps;
    QStringList zorvApps;
    QStringList forgottenUrls;
    QList<std::pair<QString, int>> toasts;
    QStringList warnings;
    bool zorv = false;
};

// A fresh home per test: the application database opens strovane.db inside it, the log writes there too.
class AppDatabaseFixture : public ::testing::Test {
protected:
    void SetUp() override {
        appdb::AppDatabase::resetForTesting();
        LogHelper::setDirectoryForTesting(home_.path() + QStringLiteral("/logs"));
        notices_ = std::make_shared<RecordingNotices>();
        StoreNotices::install(notices_);
    }
    void TearDown() override {
        appdb::AppDatabase::resetForTesting();
        StoreNotices::install(nullptr);
        LogHelper::setDirectoryForTesting({});
    }

    QString logText() const {
        QFile f(LogHelper::getLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    static QString dbPath() { return appdb::AppDatabase::databasePath(); }

    // Raw statements on the shared handle.
    QList<QVariantMap> query(const QString& sql, const QVariantList& args = {}) {
        auto db = wait(appdb::AppDatabase::database());
        return wait(db->rawQuery(sql, args));
    }
    void exec(const QString& sql, const QVariantList& args = {}) {
        auto db = wait(appdb::AppDatabase::database());
        wait(db->execute(sql, args));
    }
    QStringList columnsOf(const QString& table) {
        QStringList names;
        for (const QVariantMap& row : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
            names.append(row.value(QStringLiteral("name")).toString());
        return names;
    }

    TempHome home_;
    std::shared_ptr<RecordingNotices> notices_;
};

} // namespace strovane::test
