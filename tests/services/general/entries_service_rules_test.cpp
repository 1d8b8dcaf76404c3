#include "services/general/entries/entries_service.h"
#include "services/general/entries/entries_utils.h"
#include "services/general/entries/entry_cache_notifier.h"

#include "model/connection/generated/all_records.h"
#include "store/store_notices.h"

#include <gtest/gtest.h>

using namespace strovane;
using biz::DecryptedEntry;

namespace {

constexpr int kGroup = 25;
constexpr int kCredential = 26;
constexpr int kRoot = 92;

// An entry with its id, metadata (name, parent id, metadata type) and connection JSON members.
DecryptedEntry entry(const QString& id, const QByteArray& connectionMembers, const QString& name = {},
                     const QString& parentId = {}, std::optional<qint64> type = std::nullopt) {
    DecryptedEntry e;
    e.id = id;
    QByteArray json = R"({"ID":")" + id.toUtf8() + "\"";
    if (!connectionMembers.isEmpty())
        json += "," + connectionMembers;
    e.connection = cm::Connection::fromJson(QByteArrayView(json + "}"));
    biz::EntryMetaData meta;
    if (!name.isEmpty())
        meta.name = name;
    if (!parentId.isEmpty())
        meta.parentId = parentId;
    meta.type = type;
    e.metadata = meta;
    return e;
}

QByteArray typeAndGroup(int type, const QString& group, const QString& name = {}) {
    QByteArray out = "\"ConnectionType\":" + QByteArray::number(type) + ",\"Group\":\"" +
                     group.toUtf8().replace("\\", "\\\\") + "\"";
    if (!name.isEmpty())
        out += ",\"Name\":\"" + name.toUtf8() + "\"";
    return out;
}

QStringList namesOf(const QList<DecryptedEntry>& entries) {
    QStringList out;
    for (const DecryptedEntry& e : entries)
        out.append(e.metadata ? e.metadata->name.value_or(QStringLiteral("?")) : QStringLiteral("?"));
    return out;
}

QStringList idsOf(const QList<DecryptedEntry>& entries) {
    QStringList out;
    for (const DecryptedEntry& e : entries)
        out.append(e.id.value_or(QStringLiteral("?")));
    return out;
}

class ZorvSelected : public StoreNotices {
public:
    bool isZorv() override { return true; }
};

TEST(EntriesServiceRules, SortingPutsAsideNamesFirstThenPriorityThenFoldedName) {
    struct Case {
        const char* label;
        QList<std::pair<QString, int>> namesAndPriorities;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"case and underscore", {{"beta", 0}, {"_alpha", 0}, {"Alpha", 0}}, {"_alpha", "Alpha", "beta"}},
        {"priority beats the name", {{"aaa", 0}, {"zzz", 5}}, {"zzz", "aaa"}},
        {"an underscore beats priority", {{"zzz", 5}, {"_b", 0}, {" blank", 0}}, {" blank", "_b", "zzz"}},
        {"accents fold to their letter",
         {{"Zulu", 0}, {QStringLiteral("Éclair"), 0}, {"echo", 0}},
         {"echo", QStringLiteral("Éclair"), "Zulu"}},
    };
    for (const Case& c : cases) {
        QList<DecryptedEntry> list;
        for (const auto& [name, priority] : c.namesAndPriorities)
            list.append(entry(name, "\"SortPriority\":" + QByteArray::number(priority), name));
        EntriesService::sortEntries(list);
        EXPECT_EQ(namesOf(list), c.expected) << c.label;
    }
}

TEST(EntriesServiceRules, OfflineExpiryCountsDaysFromTheStoringTime) {
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-01T12:00:00"), Qt::ISODate);
    struct Case {
        std::optional<qint64> configured;
        int ageDays;
        bool expired;
    };
    const QList<Case> cases = {
        {std::nullopt, 6, false}, {std::nullopt, 8, true}, // no settings: a week
        {0, 364, false},          {0, 366, true},          // 0: a year, not for ever
        {30, 29, false},          {30, 31, true},
    };
    for (const Case& c : cases) {
        biz::Entry e;
        e.offlineCreationDate = biz::fromQDateTime(now.addDays(-c.ageDays));
        const int days = EntriesService::offlineExpirationDays(c.configured);
        EXPECT_EQ(EntriesService::isOfflineExpired(e, days, now), c.expired)
            << c.configured.value_or(-1) << " days, stored " << c.ageDays << " days ago";
    }
    EXPECT_FALSE(EntriesService::isOfflineExpired(biz::Entry(), 7, now));
}

TEST(EntriesServiceRules, ServerEntryInSeveralFoldersBecomesOneCopyPerFolderWithItsOwnParent) {
    QList<DecryptedEntry> list = {
        entry("root", "\"ConnectionType\":92", "[Root]"),
        entry("fa", typeAndGroup(kGroup, "A", "A"), "A"),
        entry("fb", typeAndGroup(kGroup, "A\\B", "B"), "B"),
        entry("multi", typeAndGroup(kCredential, "A;A\\B;"), "multi"),
        entry("plain", typeAndGroup(kCredential, "A\\B"), "plain"),
    };
    EntriesService::expandZorvShortcuts(list);
    EntriesService::setZorvParentIds(list);
    ASSERT_EQ(idsOf(list), (QStringList{"root", "fa", "fb", "plain", "multi", "multi", "multi"}));
    QStringList parents;
    for (const DecryptedEntry& e : list)
        parents.append(e.metadata->parentId.value_or(QStringLiteral("-")));
    // The top folder hangs under the root; the trailing ";" gives a copy at the top level, which has no parent.
    EXPECT_EQ(parents, (QStringList{"-", "root", "fa", "fb", "fa", "fb", "-"}));
    for (qsizetype i = 4; i < list.size(); ++i)
        EXPECT_TRUE(list[i].isShortcutZorv);
    EXPECT_FALSE(list[3].isShortcutZorv);
    // Each copy's connection is its own object.
    EXPECT_EQ(list[4].connection->group(), QStringLiteral("A"));
    EXPECT_EQ(list[5].connection->group(), QStringLiteral("A\\B"));
}

TEST(EntriesServiceRules, IndexedParentsByPathAnswerAsTheScanDoes) {
    // Two folders named B in different paths, duplicates, a folder with the same id as its would-be parent.
    const QList<DecryptedEntry> list = {
        entry("r", "\"ConnectionType\":92"),
        entry("x", typeAndGroup(kGroup, "X", "X")),
        entry("b1", typeAndGroup(kGroup, "X\\B", "B")),
        entry("a", typeAndGroup(kGroup, "A", "A")),
        entry("b2", typeAndGroup(kGroup, "A\\B", "B")),
        entry("b3", typeAndGroup(kGroup, "A\\B", "B")),
        entry("e1", typeAndGroup(kCredential, "A\\B")),
        entry("e2", typeAndGroup(kCredential, "X\\B")),
        entry("e3", typeAndGroup(kCredential, "")),
        entry("e4", typeAndGroup(kCredential, "Nowhere")),
        entry("a", typeAndGroup(kGroup, "A\\A", "A")),
    };
    const QList<std::optional<qsizetype>> indexed = EntriesUtils::getParentsFromGroup(list);
    for (qsizetype i = 0; i < list.size(); ++i)
        EXPECT_EQ(indexed[i], EntriesUtils::getParentFromGroup(&list[i], list)) << "entry " << i;
    EXPECT_EQ(indexed[6], 4);
    EXPECT_EQ(indexed[7], 2);
    EXPECT_EQ(indexed[10], std::nullopt); // its only candidate shares its id
}

TEST(EntriesServiceRules, CloudShortcutWithoutItsTargetGoesWithEveryEntryOfItsId) {
    QList<DecryptedEntry> list = {
        entry("t", "", "target"),
        entry("s1", "", "to target", {}, 2),
        entry("s2", "", "to nowhere", {}, 2),
        entry("s2", "", "same id as the broken shortcut"),
        entry("s3", "", "to the broken shortcut", {}, 2),
    };
    list[1].metadata->targetEntryId = QStringLiteral("t");
    list[2].metadata->targetEntryId = QStringLiteral("missing");
    list[4].metadata->targetEntryId = QStringLiteral("s2");
    EntriesService::pruneCloudShortcuts(list);
    EXPECT_EQ(idsOf(list), (QStringList{"t", "s1"}));
}

TEST(EntriesServiceRules, EntryCacheHoldsTheRootThenTheEntriesOncePerId) {
    EntryCacheNotifier cache;
    int told = 0;
    QObject::connect(&cache, &EntryCacheNotifier::changed, [&] { ++told; });
    const DecryptedEntry root = entry("root", "\"ConnectionType\":92", "root");
    DecryptedEntry noId = entry("x", "", "no id");
    noId.id.reset();
    EntriesService::setEntryCache(
        cache, {entry("a", "", "first a"), noId, entry("b", "", "b"), entry("a", "", "later a")}, root);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(namesOf(cache.entries()), (QStringList{"root", "later a", "b"}));
    EntriesService::setEntryCache(cache, {entry("c", "", "c")}, std::nullopt);
    EXPECT_EQ(namesOf(cache.entries()), QStringList{"c"});
    EXPECT_FALSE(cache.get(QStringLiteral("root")));
}

TEST(EntriesServiceRules, DecryptedEntryFromAPlainEntryCarriesItsFieldsAndNoConnection) {
    EXPECT_FALSE(EntriesService::buildDecryptedEntryFromEntry(std::nullopt, "v", "V"));
    biz::Entry e;
    e.id = QStringLiteral("e1");
    e.data = QStringLiteral("cipher");
    e.sensitiveKey = QStringLiteral("sk");
    e.vaultId = QStringLiteral("v0");
    const std::optional<DecryptedEntry> built = EntriesService::buildDecryptedEntryFromEntry(e, "v1", "Vault one");
    ASSERT_TRUE(built);
    EXPECT_EQ(built->id, e.id);
    EXPECT_EQ(built->data, e.data);
    EXPECT_EQ(built->sensitiveKey, e.sensitiveKey);
    EXPECT_EQ(built->vaultId, e.vaultId);
    EXPECT_EQ(built->parentVaultId, QStringLiteral("v1"));
    EXPECT_EQ(built->parentVaultName, QStringLiteral("Vault one"));
    EXPECT_FALSE(built->connection);
}

TEST(EntriesServiceRules, RootEntriesAreLeftOutByAnyOfTheirMarks) {
    auto make = [](const QString& name, std::optional<qint64> type, std::optional<qint64> code) {
        biz::Entry e;
        biz::EntryMetaData m;
        m.name = name;
        m.type = type;
        m.connectionType = code;
        e.metadata = m;
        e.id = name;
        return e;
    };
    const QList<biz::Entry> kept =
        EntriesService::excludeRootEntry({make("a", 1, 26), make("[Root]", 1, 25), make("b", 4, 25), make("c", 1, 92),
                                          make("d", std::nullopt, std::nullopt)});
    QStringList ids;
    for (const biz::Entry& e : kept)
        ids.append(*e.id);
    EXPECT_EQ(ids, (QStringList{"a", "d"}));
}

// ---- ordering and ancestry ----

QList<DecryptedEntry> cloudTree() {
    return {
        entry("c", typeAndGroup(kGroup, "A\\B\\C"), "C", "b"),      entry("root", "\"ConnectionType\":92", "root"),
        entry("a", typeAndGroup(kGroup, "A"), "A", "root"),         entry("b", typeAndGroup(kGroup, "A\\B"), "B", "a"),
        entry("e", typeAndGroup(kCredential, "A\\B\\C"), "e", "c"),
    };
}

TEST(EntriesServiceAncestry, CloudAncestorsRootFirstThenNearestParentUpwards) {
    const QList<DecryptedEntry> tree = cloudTree();
    EXPECT_EQ(namesOf(EntriesService::getAncestors(&tree[0], tree, false)), (QStringList{"root", "B", "A", "root"}));
    const DecryptedEntry top = entry("top", typeAndGroup(kCredential, ""), "top", "root");
    EXPECT_EQ(namesOf(EntriesService::getAncestors(&top, tree, false)), QStringList{"root"});
    EXPECT_EQ(namesOf(EntriesService::getAncestors(nullptr, tree, false)), QStringList{"root"});
    EXPECT_TRUE(EntriesService::getAncestors(&top, {}, false).isEmpty());
}

TEST(EntriesServiceAncestry, ServerAncestorsFollowFolderPaths) {
    const QList<DecryptedEntry> list = {
        entry("root", "\"ConnectionType\":92", "root"),
        entry("fa", typeAndGroup(kGroup, "A", "A"), "A"),
        entry("fb", typeAndGroup(kGroup, "A\\B", "B"), "B"),
        entry("e", typeAndGroup(kCredential, "A\\B"), "e"),
    };
    EXPECT_EQ(namesOf(EntriesService::getAncestors(&list[3], list, true)), (QStringList{"root", "B", "A", "root"}));
    // The overload without a flag asks the selected data source.
    StoreNotices::install(std::make_shared<ZorvSelected>());
    EXPECT_EQ(namesOf(EntriesService::getAncestors(&list[3], list)), (QStringList{"root", "B", "A", "root"}));
    StoreNotices::install(nullptr);
}

TEST(EntriesServiceAncestry, ParentLoopStopsAtTheRepetition) {
    const QList<DecryptedEntry> list = {
        entry("p", typeAndGroup(kGroup, "P"), "P", "q"),
        entry("q", typeAndGroup(kGroup, "Q"), "Q", "p"),
    };
    const DecryptedEntry e = entry("e", typeAndGroup(kCredential, "P"), "e", "p");
    EXPECT_EQ(namesOf(EntriesService::getAncestors(&e, list, false)), (QStringList{"P", "Q"}));
    // Ordering ends a looping chain too.
    QList<DecryptedEntry> ordered = list;
    EXPECT_EQ(EntriesService::orderEntries(ordered).size(), 2);
}

TEST(EntriesServiceAncestry, OrderingPutsTheDeepestFirstAndTheRootLast) {
    QList<DecryptedEntry> tree = cloudTree();
    tree.removeLast();
    QList<QList<int>> orders = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 1, 3, 0}};
    for (const QList<int>& order : orders) {
        QList<DecryptedEntry> list;
        for (int i : order)
            list.append(tree[i]);
        EXPECT_EQ(namesOf(EntriesService::orderEntries(list)), (QStringList{"C", "B", "A", "root"}));
    }
}

TEST(EntriesServiceAncestry, VpnSettingsComeFromTheFirstAncestorNotInheriting) {
    QList<DecryptedEntry> tree = cloudTree();
    const int inherited = int(cm::VPNMode::Inherited);
    const int alwaysConnect = int(cm::VPNMode::AlwaysConnect);
    tree[2] = entry("a", typeAndGroup(kGroup, "A") + ",\"VPN\":{\"Mode\":" + QByteArray::number(alwaysConnect) + "}",
                    "A", "root");
    tree[3] = entry("b", typeAndGroup(kGroup, "A\\B") + ",\"VPN\":{\"Mode\":" + QByteArray::number(inherited) + "}",
                    "B", "a");
    std::optional<DecryptedEntry> found = EntriesService::getInheritedVPNModeEntry(tree[4], tree);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, QStringLiteral("a"));
    tree[2] = entry("a", typeAndGroup(kGroup, "A"), "A", "root");
    EXPECT_FALSE(EntriesService::getInheritedVPNModeEntry(tree[4], tree));
}

// ---- new entries and one-time-password entries ----

TEST(EntriesServiceNewEntries, EmptyConnectionCarriesTheEditorPartsForEachType) {
    struct Case {
        int type;
        std::optional<int> kind;
        std::optional<QString> subType;
        std::optional<QString> dataName;
    };
    const QList<Case> cases = {
        {32, 2, QStringLiteral("CreditCard"), QStringLiteral("CreditCard")},
        {32, 27, QStringLiteral("DomainRegistrar"), QStringLiteral("DomainRegistrar")},
        {kGroup, std::nullopt, std::nullopt, std::nullopt},
        {kCredential, std::nullopt, std::nullopt, std::nullopt},
        {1, std::nullopt, QString(), std::nullopt},
        {kRoot, std::nullopt, QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        const cm::Connection conn = EntriesService::getEmptyConnection(c.type, c.kind);
        EXPECT_EQ(int(*conn.connectionType()), c.type);
        EXPECT_EQ(conn.connectionSubType(), c.subType) << c.type;
        ASSERT_TRUE(conn.document());
        EXPECT_EQ(conn.document()->documentType(), cm::DocumentConnectionType::Default);
        EXPECT_TRUE(conn.hostDetails() && conn.otp() && conn.credentials() && conn.metaInformation());
        ASSERT_TRUE(conn.dataEntry());
        if (c.dataName) {
            const cm::RecordList* infos = conn.dataEntry()->connectionTypeInfos();
            ASSERT_TRUE(infos && infos->size() == 1);
            const cm::DataEntryConnectionTypeInfo& info = *infos->at<cm::DataEntryConnectionTypeInfo>(0);
            EXPECT_EQ(info.data(), c.dataName);
            EXPECT_EQ(info.subConnectionType(), QString());
            EXPECT_FALSE(info.safeData());
            EXPECT_EQ(int(*info.dataEntryConnectionType()), *c.kind);
            EXPECT_TRUE(conn.dataEntry()->alarms() && conn.dataEntry()->alarms()->empty());
        }
    }
    EXPECT_THROW(EntriesService::getEmptyConnection(100000), std::out_of_range);
    EXPECT_THROW(EntriesService::getEmptyConnection(32, 99), std::out_of_range);
}

TEST(EntriesServiceNewEntries, OneTimePasswordEntryNeedsItsKindAndAKey) {
    struct Case {
        const char* label;
        QByteArray members;
        bool listed;
    };
    const QList<Case> cases = {
        {"sub-type OTP with a key in its OTP part",
         R"("ConnectionType":26,"ConnectionSubType":"OTP","OTP":{"SafeKey":"k"})", true},
        {"sub-type OTP with an empty credentials key and an OTP key",
         R"("ConnectionType":26,"ConnectionSubType":"OTP","Credentials":{"SafeOTPKey":""},"OTP":{"SafeKey":"k"})",
         true},
        {"sub-type OTP without any key",
         R"("ConnectionType":26,"ConnectionSubType":"OTP","Credentials":{"SafeOTPKey":""})", false},
        {"a key on a credential of another kind",
         R"("ConnectionType":26,"ConnectionSubType":"Default","OTP":{"SafeKey":"k"})", false},
        {"not a credential", R"("ConnectionType":1,"ConnectionSubType":"OTP","OTP":{"SafeKey":"k"})", false},
    };
    for (const Case& c : cases) {
        const DecryptedEntry e = entry("e", c.members);
        EXPECT_EQ(EntriesService::entryHasOtpKey(&e), c.listed) << c.label;
    }
    EXPECT_FALSE(EntriesService::entryHasOtpKey(nullptr));
}

} // namespace
