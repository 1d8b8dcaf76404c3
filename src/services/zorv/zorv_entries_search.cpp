// Searching several vaults of a server at once: the global search (grouped per vault, words tested again on the
// client when they must all match), the simple search of one text, and the raw search of a caller's conditions.

#include "core/i18n/translate.h"
#include "core/log/log_helper.h"
#include "model/connection/generated/equivalent_url_item.h"
#include "model/zorv/generated/multi_vault_search_item_data.h"
#include "model/zorv/generated/search_engine_parameters.h"
#include "services/zorv/zorv_entries_service.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>

namespace strovane::zorv {

namespace {

const QString kNilId = QStringLiteral("00000000-0000-0000-0000-000000000000");

QString jsonText(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

std::shared_ptr<SearchEngineConditionGroup> fieldGroup(qint64 code, const QString& word, bool first) {
    auto item = std::make_shared<MultiVaultSearchItemData>();
    item->searchItemType = code;
    item->value = cm::RawJson{jsonText(word).toUtf8()};
    item->expressionLogicalOperator = first ? 1 : 0;
    auto group = std::make_shared<SearchEngineConditionGroup>();
    group->logicalOperator = 1;
    group->simpleCondition = item;
    return group;
}

QString searchBody(const QStringList& vaultIds, std::shared_ptr<SearchEngineConditionGroup> top) {
    SearchEngineParameters parameters;
    parameters.data = std::move(top);
    parameters.includePrivateVault = true;
    parameters.repositoryIDs = QList<QString>(vaultIds.begin(), vaultIds.end());
    return QString::fromUtf8(parameters.toJsonText());
}

QString searchUri(const appdb::ZorvApplication& app, bool includeDetails) {
    return ZorvRequest::url(app, QStringLiteral("api/search/multivault?includeDetails=") +
                                     (includeDetails ? QStringLiteral("true") : QStringLiteral("false")) +
                                     QStringLiteral("&resolveCredentials=false"));
}

void logVaults(const QStringList& vaultIds) {
    LogHelper::writeInLog(
        QStringLiteral("Search multivault request with vaults: ") +
            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(vaultIds)).toJson(QJsonDocument::Compact)),
        LogLevel::info);
}

// `data` of the decoded body when it is an array (malformed UTF-8 replaced, not rejected).
std::optional<QJsonArray> resultRows(const ZorvReply& reply) {
    if (!reply.ok()) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(reply.record->bodyBytes).toUtf8());
    const QJsonValue data = doc.isObject() ? doc.object().value(QStringLiteral("data")) : QJsonValue();
    if (!data.isArray()) {
        return std::nullopt;
    }
    return data.toArray();
}

SearchResultConnection readRow(const QJsonObject& object) {
    SearchResultConnection row = SearchResultConnection::fromJson(object);
    if (!row.repositoryId) {
        row.repositoryId = kNilId;
    }
    return row;
}

bool hasWebUrl(const SearchResultConnection& row) {
    for (const QString& url : row.urls.value_or(QList<QString>{})) {
        if (!url.trimmed().isEmpty()) {
            return true;
        }
    }
    for (const auto& item : row.equivalentUrlItems.value_or(QList<std::shared_ptr<cm::EquivalentUrlItem>>{})) {
        if (item && !item->url().value_or(QString()).trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

} // namespace

SearchEngineConditionGroup ZorvEntriesService::globalSearchConditions(const QStringList& words,
                                                                      const std::optional<SearchOptions>& options) {
    const SearchOptions o = options.value_or(SearchOptions());
    const bool all = o.includeAll;
    const std::pair<qint64, bool> fields[] = {
        {12, true},
        {19, all || o.includeUsername},
        {20, all || o.includeUrl},
        {5, all || o.includeDescription},
        {10, all || o.includeTags},
        {8, all || o.includeHost},
        {7, all || o.includeFolder},
        {1, all || o.includeType},
        {18, all || o.includeStatusMessage},
    };
    SearchEngineConditionGroup top;
    top.logicalOperator = 1;
    QList<std::shared_ptr<SearchEngineConditionGroup>> groups;
    for (const QString& word : words) {
        bool first = true;
        for (const auto& [code, enabled] : fields) {
            if (enabled) {
                groups.append(fieldGroup(code, word, first));
                first = false;
            }
        }
    }
    top.subConditions = groups;
    return top;
}

bool ZorvEntriesService::matchesAllWords(const SearchResultConnection& row, const QStringList& words,
                                         const std::optional<SearchOptions>& options) {
    const SearchOptions o = options.value_or(SearchOptions());
    const bool all = o.includeAll;
    auto has = [](const std::optional<QString>& field, const QString& word) {
        return field.value_or(QString()).toLower().contains(word);
    };
    auto anyHas = [](const std::optional<QList<QString>>& list, const QString& word) {
        for (const QString& item : list.value_or(QList<QString>{})) {
            if (item.toLower().contains(word)) {
                return true;
            }
        }
        return false;
    };
    for (const QString& word : words) {
        bool found = has(row.name, word) || ((all || o.includeUsername) && has(row.userName, word)) ||
                     ((all || o.includeDescription) && has(row.description, word)) ||
                     ((all || o.includeTags) && anyHas(row.tags, word)) ||
                     ((all || o.includeFolder) && has(row.group, word));
        if (!found && (all || o.includeUrl)) {
            found = anyHas(row.urls, word);
            for (const auto& item : row.equivalentUrlItems.value_or(QList<std::shared_ptr<cm::EquivalentUrlItem>>{})) {
                found = found || (item && has(item->url(), word));
            }
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

QCoro::Task<QList<ZorvSearchGroup>>
ZorvEntriesService::globalSearchMultivaultBySpace(appdb::ZorvApplication app, QList<ZorvVault> vaults, QString query,
                                                  ZorvAccountInfoEntity user, std::shared_ptr<CancelToken> cancelToken,
                                                  std::optional<SearchOptions> options) {
    QStringList vaultIds;
    for (const ZorvVault& vault : std::as_const(vaults)) {
        vaultIds.append(vault.idString);
    }
    logVaults(vaultIds);
    const QString text = query.toLower().trimmed();
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList words = text.isEmpty() ? QStringList{QString()} : text.split(spaces, Qt::SkipEmptyParts);
    auto top = std::make_shared<SearchEngineConditionGroup>(globalSearchConditions(words, options));

    ZorvPostOptions post;
    post.app = ZorvRequest::info(app);
    post.cancelToken = std::move(cancelToken);
    post.timeoutSeconds = 30;
    const QString uri = searchUri(app, true);
    const QString body = searchBody(vaultIds, top);
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    const ZorvReply reply = co_await ZorvRequest::post(uri, body, headers, post);
    const std::optional<QJsonArray> rows = resultRows(reply);
    QList<ZorvSearchGroup> groups;
    if (!rows || rows->isEmpty()) {
        co_return groups;
    }

    appdb::LightApplication light;
    light.applicationId = app.id;
    light.applicationName = app.serverName;
    light.applicationType = appdb::LightApplicationType::Zorv;
    const QString fullName = (user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
    light.connectedUserDisplay = !fullName.isEmpty()           ? fullName
                                 : !user.displayName.isEmpty() ? user.displayName
                                                               : user.email;
    const bool hideWithoutUrl = options && options->hideEntriesWithoutWebUrl;
    const QStringList wordsToCheck =
        ZorvServiceEnvironment::current().searchWordsCombineWithAnd() && words.size() >= 2 ? words : QStringList{};
    const auto sharedUser = std::make_shared<ZorvAccountInfoEntity>(user);

    for (const QJsonValue& value : std::as_const(*rows)) {
        if (!value.isObject()) {
            continue;
        }
        try {
            const SearchResultConnection row = readRow(value.toObject());
            if (hideWithoutUrl && !hasWebUrl(row)) {
                continue;
            }
            if (!wordsToCheck.isEmpty() && !matchesAllWords(row, wordsToCheck, options)) {
                continue;
            }
            const auto vault = std::find_if(vaults.cbegin(), vaults.cend(),
                                            [&](const ZorvVault& v) { return v.id && v.id == row.repositoryId; });
            if (vault == vaults.cend()) {
                continue;
            }
            auto entry = std::make_shared<ZorvSearchDecryptedEntry>(ZorvSearchDecryptedEntry::fromSearchResult(row));
            entry->offlineCreationDate = biz::localNow();
            const QString key = app.id.value_or(QString()) + QLatin1Char(':') + vault->id.value_or(vault->idString);
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const ZorvSearchGroup& g) { return g.compositeKey == key; });
            if (group == groups.end()) {
                groups.append(ZorvSearchGroup{std::make_shared<ZorvVault>(*vault), light, sharedUser, key, {entry}});
                continue;
            }
            const bool known = std::any_of(group->entries.cbegin(), group->entries.cend(),
                                           [&](const auto& e) { return e->id == entry->id; });
            if (!known) {
                group->entries.append(entry);
            }
        } catch (const std::exception& e) {
            ZorvRequest::log(QStringLiteral("Error searching by space: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return groups;
}

QCoro::Task<QList<CustomEntry>> ZorvEntriesService::searchMultivaultBySpace(appdb::ZorvApplication app,
                                                                            QStringList vaultIds, QString query) {
    logVaults(vaultIds);
    auto inner = std::make_shared<SearchEngineConditionGroup>();
    inner->logicalOperator = 1;
    inner->simpleCondition = fieldGroup(12, query.toLower().trimmed(), true)->simpleCondition;
    inner->subConditions = QList<std::shared_ptr<SearchEngineConditionGroup>>{};
    auto top = std::make_shared<SearchEngineConditionGroup>();
    top->logicalOperator = 1;
    top->subConditions = QList<std::shared_ptr<SearchEngineConditionGroup>>{inner};

    ZorvPostOptions post;
    post.app = ZorvRequest::info(app);
    const QString uri = searchUri(app, false);
    const QString body = searchBody(vaultIds, top);
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    const ZorvReply reply = co_await ZorvRequest::post(uri, body, headers, post);
    QList<CustomEntry> out;
    const std::optional<QJsonArray> rows = resultRows(reply);
    if (!rows) {
        co_return out;
    }
    for (const QJsonValue& value : std::as_const(*rows)) {
        if (!value.isObject()) {
            continue;
        }
        try {
            auto row = std::make_shared<SearchResultConnection>(readRow(value.toObject()));
            QString vaultName = row->vaultName.value_or(QString());
            if (row->vaultName && vaultName.isEmpty()) {
                vaultName = Translate(QStringLiteral("lblPrivateVault"));
            }
            CustomEntry entry;
            entry.vault = StrovaneVault{row->repositoryId.value_or(kNilId), vaultName};
            entry.applicationName = app.serverName;
            entry.applicationId = app.id;
            entry.applicationUrl = app.serverUrl;
            entry.searchResultConnection = row;
            entry.applicationType = ApplicationType::Zorv;
            entry.source = EntrySource::Remote;
            out.append(std::move(entry));
        } catch (const std::exception& e) {
            ZorvRequest::log(QStringLiteral("Error searching by space: ") + QString::fromUtf8(e.what()));
        }
    }
    co_return out;
}

QCoro::Task<ZorvRawSearchResult> ZorvEntriesService::searchMultivault(QStringList vaultIds,
                                                                      SearchEngineConditionGroup group,
                                                                      std::optional<appdb::ZorvApplication> app,
                                                                      bool includeDetails) {
    ZorvRawSearchResult out;
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        out.error = QStringLiteral("Error while syncing entries for Autofill with ZORV: null");
        co_return out;
    }
    ZorvPostOptions post;
    post.app = ZorvRequest::info(*app);
    const QString uri = searchUri(*app, includeDetails);
    const QString body = searchBody(vaultIds, std::make_shared<SearchEngineConditionGroup>(std::move(group)));
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    const ZorvReply reply = co_await ZorvRequest::post(uri, body, headers, post);
    if (!reply.ok()) {
        out.error = QStringLiteral("Error while syncing entries for Autofill with ZORV: ") +
                    (reply.record ? QString::number(reply.status()) : QStringLiteral("null"));
        ZorvRequest::log(*out.error);
        co_return out;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.record->bodyBytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        out.error = QStringLiteral("Error decoding json : ") + parseError.errorString();
        ZorvRequest::log(*out.error);
        co_return out;
    }
    const QJsonObject envelope = doc.object();
    const QJsonValue data = envelope.value(QStringLiteral("data"));
    const QJsonValue profiler = envelope.value(QStringLiteral("profilerLogs"));
    const QJsonArray rows = data.isArray() ? data.toArray() : QJsonArray();
    for (const QJsonValue& value : rows) {
        if (!value.isObject()) {
            out.error = QStringLiteral("Invalid entry type (not a Map<String, dynamic>)");
            ZorvRequest::log(*out.error);
            continue;
        }
        try {
            out.results.append(readRow(value.toObject()));
        } catch (const std::exception& e) {
            const QJsonValue name = value.toObject().value(QStringLiteral("name"));
            out.error = QStringLiteral("Error while syncing entry: '") +
                        (name.isString() ? name.toString() : QStringLiteral("unknown")) +
                        QStringLiteral("'. Reason: ") + QString::fromUtf8(e.what());
            ZorvRequest::log(*out.error);
        }
    }
    const QString logs = profiler.isArray()
                             ? QString::fromUtf8(QJsonDocument(profiler.toArray()).toJson(QJsonDocument::Compact))
                             : QStringLiteral("null");
    ZorvRequest::log(QStringLiteral("Finished syncing: ") + ZorvRequest::capped(logs) + QStringLiteral(". Entries: ") +
                     QString::number(out.results.size()) + QStringLiteral(". Success"));
    if (out.results.isEmpty()) {
        ZorvRequest::log(QStringLiteral("Data is empty"));
        out.error.reset();
    }
    co_return out;
}

} // namespace strovane::zorv
