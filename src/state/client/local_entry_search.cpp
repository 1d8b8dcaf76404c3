#include "state/client/local_entry_search.h"

#include "services/app/app_utils.h"
#include "services/zorv/zorv_service.h"
#include "store/cache/local_search.h"

namespace strovane {

QCoro::Task<QList<CustomEntry>> LocalEntrySearch::getAllEntriesForAppAndKeyword(appdb::BusinessApplication app,
                                                                                QString keyword,
                                                                                CloudEntryDecryption& decryption) {
    auto find = LocalSearch::findCloudEntries(app, std::move(keyword));
    const QList<LocalSearchHit> hits = co_await std::move(find);
    QList<CustomEntry> results;
    if (hits.isEmpty())
        co_return results;
    const QByteArray key = StoredOrganisationKeys::keyOf(app.id.value_or(QString()));
    for (const LocalSearchHit& hit : hits) {
        if (!hit.cloudVault)
            continue;
        std::shared_ptr<biz::DecryptedEntry> decrypted = decryption.buildEntryWithDecryptedData(hit.entry, key);
        if (!decrypted)
            continue;
        auto vault = std::make_shared<biz::Vault>(*hit.cloudVault);
        CustomEntry result;
        result.vault = StrovaneVault::of(*vault);
        result.applicationName = app.name;
        result.applicationId = app.id;
        result.applicationUrl = app.url;
        result.entry = ResolvedDecryptedEntry::light(std::move(decrypted), vault);
        result.applicationType = ApplicationType::Cloud;
        result.source = EntrySource::Locale;
        results.append(std::move(result));
    }
    co_return results;
}

QCoro::Task<QList<CustomEntry>> LocalEntrySearch::getAllEntriesForAppAndKeyword(appdb::ZorvApplication app,
                                                                                QString keyword) {
    auto find = LocalSearch::findZorvEntries(app, std::move(keyword));
    const QList<LocalSearchHit> hits = co_await std::move(find);
    QList<CustomEntry> results;
    for (const LocalSearchHit& hit : hits) {
        CustomEntry result;
        result.vault = StrovaneVault{hit.vaultId, hit.vaultName};
        result.applicationName = app.serverName;
        result.applicationId = app.id;
        result.applicationUrl = app.serverUrl;
        result.entry = std::make_shared<biz::Entry>(hit.entry);
        result.applicationType = ApplicationType::Zorv;
        result.source = EntrySource::Locale;
        results.append(std::move(result));
    }
    co_return results;
}

QCoro::Task<SearchEntityList> LocalEntrySearch::getAllQuickAccessEntriesForAppAndKeyword(appdb::BusinessApplication app,
                                                                                         QString keyword,
                                                                                         GlobalSearchModel& model,
                                                                                         CloudUserService& users) {
    auto find = LocalSearch::findCloudEntries(app, std::move(keyword));
    const QList<LocalSearchHit> hits = co_await std::move(find);
    SearchEntityList results;
    if (hits.isEmpty())
        co_return results;
    // Fails the search without a key, as the list form does.
    (void)StoredOrganisationKeys::keyOf(app.id.value_or(QString()));
    appdb::LightApplication source;
    source.applicationId = app.id;
    source.applicationName = app.name;
    source.applicationType = appdb::LightApplicationType::PasswordVandry;
    source.connectedUserDisplay = app.userFullName ? app.userFullName : app.email;
    const BusinessApplicationInfo info{app.id, app.url, std::nullopt};
    for (const LocalSearchHit& hit : hits) {
        if (!hit.cloudVault)
            continue;
        auto vault = std::make_shared<biz::Vault>(*hit.cloudVault);
        auto read = users.getCurrentUser(app.userId, false, info);
        std::shared_ptr<biz::AuthenticatedUser> user = co_await std::move(read);
        const QList<SharedEntry> entries{std::make_shared<biz::Entry>(hit.entry)};
        model.addGlobalSearchEntity(vault, {}, source, user, GlobalSearchEntitySource::Locale);
        model.addEntriesToVaultIfNotExists(vault->id, entries, app.id);
        GlobalSearchModel::populateGlobalSearchEntity(results, vault, entries, source, user);
    }
    co_return results;
}

QCoro::Task<SearchEntityList> LocalEntrySearch::getAllQuickAccessEntriesForAppAndKeyword(appdb::ZorvApplication app,
                                                                                         QString keyword,
                                                                                         GlobalSearchModel& model) {
    auto find = LocalSearch::findZorvEntries(app, std::move(keyword));
    const QList<LocalSearchHit> hits = co_await std::move(find);
    SearchEntityList results;
    appdb::LightApplication source;
    source.applicationId = app.id;
    source.applicationName = app.serverName;
    source.applicationType = appdb::LightApplicationType::Zorv;
    for (const std::optional<QString>& display : {app.fullName, app.display, app.email}) {
        if (display && !display->isEmpty()) {
            source.connectedUserDisplay = display;
            break;
        }
    }
    for (const LocalSearchHit& hit : hits) {
        if (!hit.zorvVault)
            continue;
        auto vault = std::make_shared<zorv::ZorvVault>(*hit.zorvVault);
        auto read = zorv::ZORVService::getUserAccount(app);
        const std::optional<zorv::ZorvAccountInfoEntity> account = co_await std::move(read);
        auto user = account ? std::make_shared<zorv::ZorvAccountInfoEntity>(*account) : nullptr;
        const QList<SharedEntry> entries{std::make_shared<biz::Entry>(hit.entry)};
        model.addZorvEntity(vault, {}, source, user, GlobalSearchEntitySource::Locale);
        model.addEntriesToZorvVaultIfNotExists(vault->id, entries, app.id);
        GlobalSearchModel::populateZorvGlobalSearchEntity(results, vault, entries, source, user, nullptr);
    }
    co_return results;
}

} // namespace strovane
