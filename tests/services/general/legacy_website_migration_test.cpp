#include "services/general/entries/legacy_website_migration_service.h"

#include "model/connection/generated/all_records.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QTimer>

#include <gtest/gtest.h>

namespace strovane::test {
namespace {

biz::DecryptedEntry website(const QString& id, bool legacy = true) {
    biz::DecryptedEntry e;
    e.id = id;
    e.connection = cm::Connection::fromJson(QByteArrayView(
        legacy
            ? QByteArray(
                  R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[{"DataEntryConnectionType":11}],"Url":"https://x"}})")
            : QByteArray(R"({"ConnectionType":5})")));
    return e;
}

class Context : public LegacyWebsiteMigrationContext {
public:
    bool canEditEntry(const biz::AuthenticatedUser&, const biz::Vault&, const biz::DecryptedEntry& e) override {
        return !readOnly.contains(*e.id);
    }
    void writeFeatureEvent(const QString& type, const QString& s1, const QString& s2, const QString& s3) override {
        events.append(QStringList{type, s1, s2, s3}.join(u'/'));
    }
    QStringList readOnly;
    QStringList events;
};

biz::Vault vault() {
    biz::Vault v;
    v.id = QStringLiteral("v1");
    v.name = QStringLiteral("Team");
    return v;
}

// Saves after a turn of the event loop, failing the ids listed; counts how many saves run at once.
struct Saver {
    QStringList failing;
    int inFlight = 0;
    int maxInFlight = 0;
    QStringList saved;
    LegacyWebsiteMigrationService::Save save() {
        return [this](biz::DecryptedEntry e) -> QCoro::Task<std::optional<biz::DecryptedEntry>> {
            ++inFlight;
            maxInFlight = std::max(maxInFlight, inFlight);
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(1);
            co_await qCoro(&timer, &QTimer::timeout);
            --inFlight;
            if (failing.contains(*e.id))
                co_return std::nullopt;
            saved.append(*e.id);
            co_return e;
        };
    }
};

TEST(LegacyWebsiteMigrationTest, ConvertsEditableLegacyWebsitesAndReportsFailures) {
    auto context = std::make_shared<Context>();
    context->readOnly = {"ro"};
    QList<biz::DecryptedEntry> entries = {website("a"), website("b"), website("modern", false), website("ro"),
                                          website("c")};
    Saver saver;
    saver.failing = {"b"};
    EXPECT_EQ(
        wait(LegacyWebsiteMigrationService::migrateCloudVault({}, &entries, false, saver.save(), vault(), context)), 2);
    EXPECT_EQ(entries[0].connection->connectionType(), cm::ConnectionType::WebBrowser);
    EXPECT_EQ(entries[1].connection->connectionType(), cm::ConnectionType::DataEntry); // failed: left as it was
    EXPECT_EQ(entries[3].connection->connectionType(), cm::ConnectionType::DataEntry); // not editable
    EXPECT_EQ(context->events, QStringList{"WebsiteToWebBrowserMigration/1-10/cloud/1"});
    EXPECT_FALSE(LegacyWebsiteMigrationService::isInFlight("v1"));

    // Offline, or nothing left to convert: nothing is saved and nothing reported.
    context->events.clear();
    saver.saved.clear();
    EXPECT_EQ(
        wait(LegacyWebsiteMigrationService::migrateCloudVault({}, &entries, true, saver.save(), vault(), context)), 0);
    saver.failing.clear();
    QList<biz::DecryptedEntry> modern = {website("m", false)};
    EXPECT_EQ(
        wait(LegacyWebsiteMigrationService::migrateCloudVault({}, &modern, false, saver.save(), vault(), context)), 0);
    EXPECT_TRUE(saver.saved.isEmpty());
    EXPECT_TRUE(context->events.isEmpty());
}

TEST(LegacyWebsiteMigrationTest, AtMostSixteenSavesAtOnceAndOneMigrationPerVault) {
    auto context = std::make_shared<Context>();
    QList<biz::DecryptedEntry> entries;
    for (int i = 0; i < 25; ++i)
        entries.append(website(QString::number(i)));
    Saver saver;
    auto first = LegacyWebsiteMigrationService::migrateCloudVault({}, &entries, false, saver.save(), vault(), context);
    EXPECT_TRUE(LegacyWebsiteMigrationService::isInFlight("v1"));
    EXPECT_EQ(
        wait(LegacyWebsiteMigrationService::migrateCloudVault({}, &entries, false, saver.save(), vault(), context)), 0);
    EXPECT_EQ(wait(std::move(first)), 25);
    EXPECT_EQ(saver.maxInFlight, 16);
    saver.saved.sort();
    saver.saved.removeDuplicates();
    EXPECT_EQ(saver.saved.size(), 25);
}

} // namespace
} // namespace strovane::test
