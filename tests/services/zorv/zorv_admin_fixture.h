#pragma once

#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_service.h"
#include "services/zorv/zorv_service_notices.h"
#include "support/json_keys.h"

#include <QJsonDocument>

namespace strovane::test {

// What the services showed, asked and reported, with scripted dialog answers.
class RecordingZorvNotices : public zorv::ZorvServiceNotices {
public:
    struct Event {
        QString type;
        std::optional<QString> subtype;
        std::optional<QString> subtype2;
    };
    void showErrorFlushbar(const QString& message, int durationMs) override { flushbars.append({message, durationMs}); }
    QCoro::Task<bool> showDialog(QString titleKey, QString textKey, QString,
                                 std::optional<QString> cancelKey) override {
        dialogs.append({titleKey, textKey});
        hadCancel.append(cancelKey.has_value());
        co_return confirm;
    }
    void hideLoader() override { loader.append(QStringLiteral("hide")); }
    void showLoader() override { loader.append(QStringLiteral("show")); }
    void writeFeatureEvent(const QString& type, const std::optional<QString>& subtype,
                           const std::optional<QString>& subtype2) override {
        events.append({type, subtype, subtype2});
    }
    QString currentApplicationTypeName() override { return QStringLiteral("Zorv"); }
    std::optional<QString> applicationDirectory() override { return workFolder; }
    QCoro::Task<std::optional<QString>> chooseSaveFolder(QString proposedName, QString) override {
        proposed.append(proposedName);
        // A copy: returning the member itself would move it out of the recorder.
        const std::optional<QString> folder = saveFolder;
        co_return folder;
    }

    QList<std::pair<QString, int>> flushbars;
    QList<std::pair<QString, QString>> dialogs;
    QList<bool> hadCancel;
    QStringList loader;
    QList<Event> events;
    QStringList proposed;
    bool confirm = false;
    std::optional<QString> workFolder;
    std::optional<QString> saveFolder;
};

// A signed-in server data source of a chosen version, and the recorder installed.
class ZorvAdminFixture : public ZorvServiceFixture {
protected:
    void SetUp() override {
        ZorvServiceFixture::SetUp();
        zorv::ZorvServiceNotices::install(notices);
        // A 32-byte key, as the server issues it (URL-safe Base64).
        server.sessionKey = QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEBESExQVFhcYGRobHB0eHyA");
        app = signIn();
        setServerVersion(QStringLiteral("2025.3.1.0"));
    }
    void TearDown() override {
        zorv::ZorvServiceNotices::install(nullptr);
        ZorvServiceFixture::TearDown();
    }
    void setServerVersion(const QString& version) {
        app.serverVersion = version;
        appdb::AppDatabase db;
        ASSERT_TRUE(wait(db.updateZorvApplicationById(*app.id, app)));
    }
    RecordedRequest last(const QString& path) const {
        const QList<RecordedRequest> all = server.requestsTo(path);
        return all.isEmpty() ? RecordedRequest() : all.last();
    }
    static QJsonObject bodyOf(const RecordedRequest& r) { return QJsonDocument::fromJson(r.body).object(); }
    // The reply of one path replaced by an exact answer.
    void answer(const QByteArray& method, const QString& path, int status, const QByteArray& body) {
        server.admin.canned.insert({method, path}, FakeResponse::json(status, body));
    }

    std::shared_ptr<RecordingZorvNotices> notices = std::make_shared<RecordingZorvNotices>();
    appdb::ZorvApplication app;
};

} // namespace strovane::test
