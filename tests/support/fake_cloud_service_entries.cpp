// The entry paths of the fake cloud service: entries, bulk and light fetches, search, writes, entry
// states, temporary access, history, logs, entry keys, favourites and passphrase dictionaries.

#include "core/crypto/crypto_utils.h"
#include "support/fake_cloud_service.h"

#include <QJsonDocument>
#include <QUuid>

namespace strovane::test {

namespace {

using Call = CloudCall;
using Answer = std::optional<FakeResponse>;

QString idOf(const QJsonValue& v) {
    return v.toObject().value(QStringLiteral("id")).toString();
}

QString nameOf(const QJsonObject& entry) {
    return entry.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("name")).toString();
}

FakeResponse notFound() {
    return FakeResponse::text(404, "not found");
}

// The state of an entry in a vault and its place, made when it has none.
QJsonObject stateOf(FakeCloudService& cloud, const QString& vaultId, const QString& entryId, qsizetype* index) {
    QJsonArray& states = cloud.entryStates[vaultId];
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (states.at(i).toObject().value(QStringLiteral("entryId")).toString() == entryId) {
            *index = i;
            return states.at(i).toObject();
        }
    }
    const QJsonObject fresh{{QStringLiteral("entryId"), entryId}, {QStringLiteral("vaultId"), vaultId}};
    states.append(fresh);
    *index = states.size() - 1;
    return fresh;
}

// Applies `change` to an entry's state and answers the state.
FakeResponse changeState(FakeCloudService& cloud, const Call& c, const std::function<void(QJsonObject&)>& change) {
    const QString vault = c.param(QStringLiteral("vault"));
    const QString entry = c.param(QStringLiteral("entry"));
    qsizetype index = 0;
    QJsonObject state = stateOf(cloud, vault, entry, &index);
    change(state);
    cloud.entryStates[vault].replace(index, state);
    return FakeCloudService::jsonResponse(state);
}

QJsonObject keysFor(const FakeCloudService& cloud, const QString& entryId) {
    return cloud.entryKeys.value(entryId);
}

} // namespace

void installCloudEntryRoutes(FakeCloudService& cloud) {
    CloudRouteTable& r = cloud.routes();
    FakeCloudService* self = &cloud;

    // ---- reads ----
    r.add("GET", QStringLiteral("/api/vaults/{vault}/entries/{entry}"), [self](const Call& c) -> Answer {
        const std::optional<QJsonObject> entry =
            self->findEntry(c.param(QStringLiteral("vault")), c.param(QStringLiteral("entry")));
        return entry ? FakeCloudService::jsonResponse(*entry) : notFound();
    });
    const auto listVault = [self](const Call& c) -> Answer {
        const QString vault = c.param(QStringLiteral("vault"));
        if (!self->entries.contains(vault)) {
            return notFound();
        }
        return FakeCloudService::jsonResponse(self->entries.value(vault));
    };
    r.add("GET", QStringLiteral("/api/vaults/{vault}/entries"), listVault);
    r.add("GET", QStringLiteral("/api/vaults/{vault}/Entries"), listVault);
    r.add("GET", QStringLiteral("/api/offline/vaults/{vault}/entries"), listVault);

    // ---- many vaults ----
    r.add("POST", QStringLiteral("/api/autofill/from-vaults-list/streamed"), [self](const Call& c) -> Answer {
        QJsonArray items;
        for (const QJsonValue& v : c.body.toArray()) {
            const QString vault = v.toString();
            if (!self->entries.contains(vault)) {
                continue;
            }
            QJsonObject byId;
            for (const QJsonValue& e : self->entries.value(vault)) {
                byId.insert(idOf(e), QJsonObject{{QStringLiteral("entry"), e}});
            }
            items.append(QJsonObject{{QStringLiteral("vaultId"), vault}, {QStringLiteral("entries"), byId}});
        }
        return FakeCloudService::jsonResponse(items);
    });
    r.add("POST", QStringLiteral("/api/vault-entries"), [self](const Call& c) -> Answer {
        if (c.body.toArray().size() > 16) {
            return FakeResponse::text(400, "too many vaults");
        }
        QJsonArray items;
        for (const QJsonValue& v : c.body.toArray()) {
            const QString vault = v.toString();
            if (self->entries.contains(vault)) {
                items.append(QJsonObject{{QStringLiteral("vaultId"), vault},
                                         {QStringLiteral("entries"), self->entries.value(vault)}});
            }
        }
        return FakeCloudService::jsonResponse(items);
    });
    r.add("POST", QStringLiteral("/api/searches/entries"), [self](const Call& c) -> Answer {
        const QString text = c.body.toObject().value(QStringLiteral("name")).toString();
        QJsonArray list;
        QJsonObject map;
        for (auto it = self->entries.cbegin(); it != self->entries.cend(); ++it) {
            QJsonArray hits;
            for (const QJsonValue& e : *it) {
                if (nameOf(e.toObject()).contains(text, Qt::CaseInsensitive)) {
                    hits.append(e);
                }
            }
            if (hits.isEmpty()) {
                continue;
            }
            list.append(QJsonObject{{QStringLiteral("vaultId"), it.key()}, {QStringLiteral("results"), hits}});
            map.insert(it.key(), hits);
        }
        return self->searchShape == FakeCloudService::SearchShape::list ? FakeCloudService::jsonResponse(list)
                                                                        : FakeCloudService::jsonResponse(map);
    });

    // ---- writes ----
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entries/{entry}"), [self](const Call& c) -> Answer {
        QJsonObject entry = c.body.toObject();
        if (entry.isEmpty() || entry.value(QStringLiteral("id")).toString() != c.param(QStringLiteral("entry"))) {
            return FakeResponse::text(400, "bad entry");
        }
        const QString id = entry.value(QStringLiteral("id")).toString();
        if (!self->entryKeys.contains(id)) {
            self->entryKeys.insert(id, QJsonObject{{QStringLiteral("passwordKey"),
                                                    QString::fromLatin1(CryptoUtils::generateKey(32).toBase64())},
                                                   {QStringLiteral("sensitiveKey"),
                                                    QString::fromLatin1(CryptoUtils::generateKey(32).toBase64())}});
        }
        // The service keeps its own audit and counts versions.
        const std::optional<QJsonObject> before = self->findEntry(c.param(QStringLiteral("vault")), id);
        QJsonObject audit = before ? before->value(QStringLiteral("audit")).toObject() : QJsonObject();
        if (audit.isEmpty()) {
            audit = QJsonObject{{QStringLiteral("createdBy"), self->currentUserId},
                                {QStringLiteral("createdDate"), QStringLiteral("2025-01-02T03:04:05Z")}};
        }
        audit.insert(QStringLiteral("modifiedBy"), self->currentUserId);
        audit.insert(QStringLiteral("modifiedDate"), QStringLiteral("2025-06-07T08:09:10Z"));
        entry.insert(QStringLiteral("audit"), audit);
        const int version = before ? before->value(QStringLiteral("version")).toString().toInt() + 1 : 1;
        entry.insert(QStringLiteral("version"), QString::number(version));
        self->putEntry(c.param(QStringLiteral("vault")), entry);
        return FakeCloudService::jsonResponse(entry);
    });
    r.add("PUT", QStringLiteral("/api/users/{user}/recent-entries"), [self](const Call& c) -> Answer {
        self->recentEntries[c.param(QStringLiteral("user"))].append(c.body);
        return FakeCloudService::emptyResponse();
    });
    r.add("DELETE", QStringLiteral("/api/vaults/{vault}/entries/{entry}"), [self](const Call& c) -> Answer {
        QJsonArray& list = self->entries[c.param(QStringLiteral("vault"))];
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (idOf(list.at(i)) == c.param(QStringLiteral("entry"))) {
                list.removeAt(i);
                return FakeCloudService::emptyResponse();
            }
        }
        return notFound();
    });
    r.add("GET", QStringLiteral("/api/vaults/{vault}/entries/{entry}/export"), [self](const Call& c) -> Answer {
        const QString id = c.param(QStringLiteral("entry"));
        if (self->exports.contains(id)) {
            return FakeCloudService::jsonResponse(self->exports.value(id));
        }
        const std::optional<QJsonObject> entry = self->findEntry(c.param(QStringLiteral("vault")), id);
        if (!entry) {
            return notFound();
        }
        return FakeCloudService::jsonResponse(
            QJsonObject{{QStringLiteral("entry"), *entry},
                        {QStringLiteral("sourceEntryId"), id},
                        {QStringLiteral("sourceVaultId"), c.param(QStringLiteral("vault"))}});
    });
    r.add("POST", QStringLiteral("/api/vaults/{vault}/entries/{entry}/import-from-message/{message}"),
          [self](const Call& c) -> Answer {
              // The message's entries land in the vault under new ids.
              QJsonArray imported;
              const QJsonArray given = c.body.isArray() ? c.body.toArray() : QJsonArray{c.body};
              for (const QJsonValue& v : given) {
                  QJsonObject entry = v.toObject().contains(QStringLiteral("entry"))
                                          ? v.toObject().value(QStringLiteral("entry")).toObject()
                                          : v.toObject();
                  if (entry.isEmpty()) {
                      continue;
                  }
                  entry.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
                  self->putEntry(c.param(QStringLiteral("vault")), entry);
                  imported.append(entry);
              }
              return FakeCloudService::jsonResponse(imported);
          });

    // ---- entry states ----
    r.add("GET", QStringLiteral("/api/vaults/{vault}/entry-states"), [self](const Call& c) -> Answer {
        return FakeCloudService::jsonResponse(self->entryStates.value(c.param(QStringLiteral("vault"))));
    });
    r.add("GET", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}"), [self](const Call& c) -> Answer {
        for (const QJsonValue& s : self->entryStates.value(c.param(QStringLiteral("vault")))) {
            if (s.toObject().value(QStringLiteral("entryId")).toString() == c.param(QStringLiteral("entry"))) {
                return FakeCloudService::jsonResponse(s);
            }
        }
        return notFound();
    });
    const auto flag = [self](const QString& member, bool value) {
        return [self, member, value](const Call& c) -> Answer {
            return changeState(*self, c, [&](QJsonObject& s) { s.insert(member, value); });
        };
    };
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/checkout"),
          flag(QStringLiteral("isCheckedOut"), true));
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/checkin"),
          flag(QStringLiteral("isCheckedOut"), false));
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/lock"),
          flag(QStringLiteral("isLockedForEdit"), true));
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/unlock"),
          flag(QStringLiteral("isLockedForEdit"), false));
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/open"),
          flag(QStringLiteral("isOpened"), true));
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/close"),
          flag(QStringLiteral("isOpened"), false));
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/flag-as-broken"),
          flag(QStringLiteral("isBroken"), true));
    r.add("DELETE", QStringLiteral("/api/vaults/{vault}/entry-states/{entry}/remove-broken-flag"),
          flag(QStringLiteral("isBroken"), false));
    const auto batch = [self](bool checkedOut) {
        return [self, checkedOut](const Call& c) -> Answer {
            QJsonArray out;
            for (const QJsonValue& id : c.body.toObject().value(QStringLiteral("entryIds")).toArray()) {
                CloudCall one{c.request,
                              {{QStringLiteral("vault"), c.param(QStringLiteral("vault"))},
                               {QStringLiteral("entry"), id.toString()}},
                              {}};
                const FakeResponse answer = changeState(
                    *self, one, [&](QJsonObject& s) { s.insert(QStringLiteral("isCheckedOut"), checkedOut); });
                out.append(QJsonDocument::fromJson(answer.body).object());
            }
            return FakeCloudService::jsonResponse(out);
        };
    };
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/checkout/batch"), batch(true));
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/entry-states/checkin/batch"), batch(false));

    // ---- temporary access ----
    r.add("GET", QStringLiteral("/api/vaults/{vault}/temporary-access/entry/{entry}"), [self](const Call& c) -> Answer {
        QJsonArray out;
        for (const QJsonValue& t : self->temporaryAccess) {
            if (t.toObject().value(QStringLiteral("entryId")).toString() == c.param(QStringLiteral("entry"))) {
                out.append(t);
            }
        }
        return FakeCloudService::jsonResponse(out);
    });
    const auto addRequest = [self](const Call& c) -> Answer {
        QJsonObject request = c.body.toObject();
        if (!request.contains(QStringLiteral("id"))) {
            request.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        }
        self->temporaryAccess.append(request);
        return FakeCloudService::emptyResponse();
    };
    r.add("POST", QStringLiteral("/api/vaults/{vault}/temporary-access"), addRequest);
    r.add("POST", QStringLiteral("/api/vaults/{vault}/temporary-access/grant"), addRequest);
    const auto dropRequest = [self](const Call& c) -> Answer {
        for (qsizetype i = 0; i < self->temporaryAccess.size(); ++i) {
            if (idOf(self->temporaryAccess.at(i)) == c.param(QStringLiteral("request"))) {
                self->temporaryAccess.removeAt(i);
                return FakeCloudService::emptyResponse();
            }
        }
        return notFound();
    };
    r.add("PUT", QStringLiteral("/api/vaults/{vault}/temporary-access/{request}/approve"),
          [self](const Call& c) -> Answer {
              for (const QJsonValue& t : self->temporaryAccess) {
                  if (idOf(t) == c.param(QStringLiteral("request"))) {
                      return FakeCloudService::emptyResponse();
                  }
              }
              return notFound();
          });
    r.add("DELETE", QStringLiteral("/api/vaults/{vault}/temporary-access/{request}/deny"), dropRequest);
    r.add("DELETE", QStringLiteral("/api/vaults/{vault}/temporary-access/{request}/cancel"), dropRequest);
    r.add("DELETE", QStringLiteral("/api/vaults/{vault}/temporary-access/{request}/revoke"), dropRequest);

    // ---- history and logs ----
    r.add("GET", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/history"), [self](const Call& c) -> Answer {
        return FakeCloudService::jsonResponse(self->history.value(c.param(QStringLiteral("entry"))));
    });
    r.add("DELETE", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/history"), [self](const Call& c) -> Answer {
        self->history.remove(c.param(QStringLiteral("entry")));
        return FakeCloudService::emptyResponse();
    });
    r.add("GET", QStringLiteral("/api/vaults/{vault}/entries/{entry}/logs"), [self](const Call& c) -> Answer {
        return FakeCloudService::jsonResponse(self->logs.value(c.param(QStringLiteral("entry"))));
    });

    // ---- entry keys ----
    const auto key = [self](const QString& member) {
        return [self, member](const Call& c) -> Answer {
            const QString id = c.param(QStringLiteral("entry"));
            if (!self->entryKeys.contains(id)) {
                return notFound();
            }
            return FakeCloudService::jsonResponse(QJsonObject{{member, keysFor(*self, id).value(member)}});
        };
    };
    r.add("GET", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/password-key"),
          key(QStringLiteral("passwordKey")));
    r.add("GET", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/sensitive-key"),
          key(QStringLiteral("sensitiveKey")));
    r.add("GET", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/password-key-permission"),
          [self](const Call& c) -> Answer {
              const QString id = c.param(QStringLiteral("entry"));
              if (!self->entryKeys.contains(id)) {
                  return notFound();
              }
              QJsonObject keys = keysFor(*self, id);
              keys.insert(QStringLiteral("version"), 1);
              return FakeCloudService::jsonResponse(keys);
          });
    const auto historyKey = [self](const QString& member) {
        return [self, member](const Call& c) -> Answer {
            const QString version = c.param(QStringLiteral("version"));
            if (!self->historyKeys.contains(version)) {
                return notFound();
            }
            return FakeCloudService::jsonResponse(
                QJsonObject{{member, self->historyKeys.value(version).value(member)}});
        };
    };
    r.add("GET", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/history/{version}/password-key"),
          historyKey(QStringLiteral("passwordKey")));
    r.add("GET", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/history/{version}/sensitive-key"),
          historyKey(QStringLiteral("sensitiveKey")));
    r.add("POST", QStringLiteral("/api/vaults/{vault}/Entries/{entry}/show-password"),
          [](const Call&) -> Answer { return FakeCloudService::emptyResponse(); });
    r.add("POST", QStringLiteral("/api/vaults/{vault}/entries/{entry}/password-key-permission-with-prompt"),
          [self](const Call& c) -> Answer {
              const QString sealed = c.body.toObject().value(QStringLiteral("connectionLogEntityData")).toString();
              if (!self->decrypt(sealed)) {
                  return FakeResponse::text(400, "unreadable comment");
              }
              const QString id = c.param(QStringLiteral("entry"));
              if (!self->entryKeys.contains(id)) {
                  return notFound();
              }
              return FakeCloudService::jsonResponse(keysFor(*self, id));
          });

    // ---- favourites and dictionaries ----
    r.add("PUT", QStringLiteral("/api/favorites"), [self](const Call& c) -> Answer {
        if (!c.body.isObject()) {
            return FakeResponse::text(400, "bad document");
        }
        self->favorites = c.body.toObject();
        return FakeCloudService::emptyResponse();
    });
    r.add("GET", QStringLiteral("/api/favorites"), [self](const Call&) -> Answer {
        if (self->favorites.isEmpty()) {
            return FakeCloudService::emptyResponse();
        }
        return FakeCloudService::jsonResponse(self->favorites);
    });
    r.add("GET", QStringLiteral("/api/passphrase-dictionary"),
          [self](const Call&) -> Answer { return FakeCloudService::jsonResponse(self->dictionaries); });
    r.add("GET", QStringLiteral("/api/passphrase-dictionary/{dictionary}/file"), [self](const Call& c) -> Answer {
        const QString id = c.param(QStringLiteral("dictionary"));
        if (!self->dictionaryFiles.contains(id)) {
            return notFound();
        }
        return FakeResponse::text(200, self->dictionaryFiles.value(id), "application/octet-stream");
    });
}

} // namespace strovane::test
