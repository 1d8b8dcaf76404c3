#pragma once

#include "model/business/decrypted_entry.h"
#include "model/client/resolved_decrypted_entry.h"
#include "state/client/global_search_model.h"
#include "state/client/user_model.h"
#include "store/appdb/application_rows.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>

namespace strovane {

// How a cached cloud entry is decrypted with its organisation key (the cloud entries service); none when it does
// not decrypt.
class CloudEntryDecryption {
public:
    virtual ~CloudEntryDecryption() = default;
    virtual std::shared_ptr<biz::DecryptedEntry> buildEntryWithDecryptedData(const biz::Entry& entry,
                                                                             const QByteArray& organisationKey) = 0;
};

// The global search's results from one data source's offline cache, for when the source cannot be asked. Results
// follow the store order, without limit.
class LocalEntrySearch {
public:
    LocalEntrySearch() = delete;

    // Cloud hits decrypted with the organisation key (read only when something matched; a missing key fails the
    // search) and wrapped for lists; hits that do not decrypt are left out.
    static QCoro::Task<QList<CustomEntry>>
    getAllEntriesForAppAndKeyword(appdb::BusinessApplication app, QString keyword, CloudEntryDecryption& decryption);
    // Server hits with their data decrypted by the local server-data key.
    static QCoro::Task<QList<CustomEntry>> getAllEntriesForAppAndKeyword(appdb::ZorvApplication app, QString keyword);

    // The quick-access forms: one search unit per vault holding its hits, also recorded on the program's global
    // search model. The organisation key is required as above; the hits themselves stay encrypted. The cloud user
    // comes from the user service, the server account from the server (or its cache).
    static QCoro::Task<SearchEntityList> getAllQuickAccessEntriesForAppAndKeyword(appdb::BusinessApplication app,
                                                                                  QString keyword,
                                                                                  GlobalSearchModel& model,
                                                                                  CloudUserService& users);
    static QCoro::Task<SearchEntityList>
    getAllQuickAccessEntriesForAppAndKeyword(appdb::ZorvApplication app, QString keyword, GlobalSearchModel& model);
};

} // namespace strovane
