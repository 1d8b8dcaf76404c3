#include "core/crypto/crypto_utils.h"
#include "model/business/decrypted_entry.h"
#include "model/connection/generated/connection_meta_information.h"

#include <QDateTime>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using cm::ConnectionType;

const QDateTime kNowTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);
const qint64 kNow = kNowTime.toMSecsSinceEpoch() * 1000;

QString iso(const QDateTime& d) {
    return d.toUTC().toString(Qt::ISODateWithMs);
}

// A connection read from the connection model's own JSON.
cm::Connection connectionFrom(const QByteArray& json) {
    return cm::Connection::fromJson(QByteArrayView(json));
}

DecryptedEntry entryWith(const QByteArray& connectionJson, const char* metadata = nullptr) {
    DecryptedEntry e;
    if (!connectionJson.isEmpty())
        e.connection = connectionFrom(connectionJson);
    if (metadata)
        e.metadata = EntryMetaData::fromJson(QByteArrayView(metadata));
    return e;
}

QByteArray dataEntry(int subType, const QByteArray& extra = "") {
    return R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[{"DataEntryConnectionType":)" +
           QByteArray::number(subType) + "}]" + extra + "}}";
}

TEST(DecryptedEntryTest, KindPredicates) {
    struct Case {
        QByteArray connection;
        const char* metadata;
        bool folder, root, pam, session;
    };
    const Case cases[] = {
        {R"({"ConnectionType":124,"ConnectionSubType":"Group"})", R"({"connectionType":25})", true, false, true, false},
        {R"({"ConnectionType":124,"ConnectionSubType":"Root"})", nullptr, false, true, true, false},
        {R"({"ConnectionType":124,"ConnectionSubType":"Account"})", nullptr, false, false, true, false},
        {"", R"({"connectionType":25})", true, false, false, false},
        {"", R"({"connectionType":145})", false, false, true, false},
        {R"({"ConnectionType":1})", R"({"name":"[Root]"})", false, true, false, true},
        {R"({"ConnectionType":25})", nullptr, true, false, false, false},
        {R"({"ConnectionType":92})", nullptr, false, true, false, false},
        {R"({"ConnectionType":77})", nullptr, false, false, false, true},
        {R"({"ConnectionType":26})", nullptr, false, false, false, false},
        {"", nullptr, false, false, false, false},
    };
    for (const Case& c : cases) {
        const DecryptedEntry e = entryWith(c.connection, c.metadata);
        const std::string what = c.connection.toStdString() + (c.metadata ? c.metadata : "");
        EXPECT_EQ(e.isFolder(), c.folder) << what;
        EXPECT_EQ(e.isRoot(), c.root) << what;
        EXPECT_EQ(e.isEntry(), !c.folder && !c.root) << what;
        EXPECT_EQ(e.isPamEntry(), c.pam) << what;
        EXPECT_EQ(e.isSession(), c.session) << what;
    }
}

TEST(DecryptedEntryTest, DataEntryKindsAndCredentials) {
    EXPECT_TRUE(entryWith(dataEntry(10)).isSecureNote());
    EXPECT_TRUE(entryWith(dataEntry(11)).isWebLegacy());
    EXPECT_TRUE(entryWith(dataEntry(2)).isCreditCard());
    EXPECT_TRUE(entryWith(dataEntry(12)).isPassport());
    EXPECT_FALSE(entryWith(dataEntry(12)).isSecureNote());
    const DecryptedEntry noInfos = entryWith(R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[]}})");
    EXPECT_FALSE(noInfos.dataEntrySubType());
    EXPECT_FALSE(noInfos.isWebLegacy());

    EXPECT_TRUE(entryWith(R"({"ConnectionType":26})").isUsernamePasswordOrPasswordList());
    EXPECT_TRUE(
        entryWith(R"({"ConnectionType":26,"Credentials":{"CredentialType":39}})").isUsernamePasswordOrPasswordList());
    EXPECT_FALSE(
        entryWith(R"({"ConnectionType":26,"Credentials":{"CredentialType":25}})").isUsernamePasswordOrPasswordList());

    EXPECT_TRUE(ZorvSupportedEntryTypes::isSupportedForEdit(ConnectionType::Credential, QStringLiteral("OTP")));
    EXPECT_TRUE(ZorvSupportedEntryTypes::isSupportedForEdit(ConnectionType::Credential, std::nullopt));
    EXPECT_FALSE(ZorvSupportedEntryTypes::isSupportedForEdit(ConnectionType::Credential, QStringLiteral("KeePass")));
    EXPECT_TRUE(ZorvSupportedEntryTypes::isSupportedForEdit(ConnectionType::DataEntry, QStringLiteral("CreditCard")));
    EXPECT_FALSE(ZorvSupportedEntryTypes::isSupportedForEdit(ConnectionType::SSHShell, std::nullopt));
}

// Answers from a fixed set and records the entries it was asked about.
class FixedSupport : public EntrySupport {
public:
    explicit FixedSupport(bool supported) : supported_(supported) {}
    bool isEntrySupported(DecryptedEntry& entry) const override {
        ++asked;
        entry.isFromTemplate = true; // the check may write into the entry it is given
        return supported_;
    }
    mutable int asked = 0;

private:
    bool supported_;
};

TEST(DecryptedEntryTest, SessionsAndUnsupportedEntriesOpenOutside) {
    struct Case {
        QByteArray connection;
        bool supported;
        bool outside;
        int asked;
    };
    const Case cases[] = {
        {R"({"ConnectionType":77})", true, true, 0}, // a session never asks the check
        {R"({"ConnectionType":26})", true, false, 1},
        {R"({"ConnectionType":26})", false, true, 1},
        {"", false, true, 1},
    };
    for (const Case& c : cases) {
        DecryptedEntry e = entryWith(c.connection);
        FixedSupport support(c.supported);
        EXPECT_EQ(e.shouldOpenWithYelgoOrSkiplane(support), c.outside) << c.connection.toStdString();
        EXPECT_EQ(support.asked, c.asked) << c.connection.toStdString();
        EXPECT_EQ(e.isFromTemplate, c.asked == 1) << "the check works on the entry itself";
    }
}

TEST(DecryptedEntryTest, RestrictedEntries) {
    DecryptedEntry e;
    EXPECT_FALSE(e.isRestrictedEntry());
    EntryPermission p;
    p.viewEntries = std::nullopt;
    e.aggregatedUserPermissions = p;
    EXPECT_FALSE(e.isRestrictedEntry()); // only an explicit false restricts
    p.viewEntries = false;
    e.aggregatedUserPermissions = p;
    EXPECT_TRUE(e.isRestrictedEntry());
    e.aggregatedUserTemporaryPermissions =
        EntryTemporaryPermission::fromJson(QByteArrayView(R"({"viewEntries":{"expireInMinutes":5,"value":true}})"));
    EXPECT_FALSE(e.isRestrictedEntry());
    e.aggregatedUserPermissions = std::nullopt;
    EXPECT_FALSE(e.isRestrictedEntry()); // the grant alone decides
}

TEST(DecryptedEntryTest, ExpiryAndStatusTexts) {
    auto withExpiration = [](const QDateTime& at, const QByteArray& extra = "") {
        return entryWith(R"({"ConnectionType":1,"MetaInformation":{"Expiration":")" + iso(at).toUtf8() + "\"}" + extra +
                         "}");
    };
    const DecryptedEntry soon = withExpiration(kNowTime.addSecs(120));
    EXPECT_FALSE(soon.isExpiredAt(kNow));
    EXPECT_TRUE(soon.isExpiringAt(kNow));
    EXPECT_FALSE(withExpiration(kNowTime.addDays(30).addSecs(120)).isExpiringAt(kNow));
    EXPECT_FALSE(withExpiration(kNowTime.addSecs(60), R"(,"Status":"{7B926104-9C7E-4c91-BDAC-DFCCC36B8D70}")")
                     .isExpiredAt(kNow));
    EXPECT_TRUE(
        entryWith(R"({"ConnectionType":1,"Status":"{7B926104-9C7E-4c91-BDAC-DFCCC36B8D70}"})").isExpiredAt(kNow));
    EXPECT_TRUE(withExpiration(kNowTime.addSecs(-1)).isExpiredAt(kNow));

    // A passport's own date still counts when the general date lies outside the window.
    QByteArray passport = dataEntry(12, R"(,"PassportExpiration":")" + iso(kNowTime.addDays(3)).toUtf8() + "\"");
    passport.insert(passport.size() - 1,
                    R"(,"MetaInformation":{"Expiration":")" + iso(kNowTime.addDays(60)).toUtf8() + "\"}");
    EXPECT_TRUE(entryWith(passport).isExpiringAt(kNow));

    const DecryptedEntry card =
        entryWith(dataEntry(2, R"(,"CreditCardExpirationYear":"2024","CreditCardExpirationMonth":"5")"));
    EXPECT_EQ(card.expiringDate(), QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime));
    EXPECT_TRUE(card.isExpiredAt(kNow));
    EXPECT_TRUE(entryWith(dataEntry(2, R"(,"CreditCardExpirationYear":"24","CreditCardExpirationMonth":"5")"))
                    .isExpiredAt(kNow));
    EXPECT_FALSE(entryWith(dataEntry(2, R"(,"CreditCardExpirationYear":"x","CreditCardExpirationMonth":"5")"))
                     .isExpiredAt(kNow));

    struct Status {
        qint64 seconds;
        const char* expected;
    };
    const Status statuses[] = {
        {80 * 60, "lblIn 1 lblHour"},      {100 * 60, "lblIn 2 lblHours"},   {59 * 60 + 30, "lblIn 59 lblMinutes"},
        {50 * 86400, "lblIn 2 lblMonths"}, {400 * 86400, "lblIn 1 lblYear"}, {60, "lblIn 1 lblMinute"},
    };
    for (const Status& s : statuses)
        EXPECT_EQ(withExpiration(kNowTime.addSecs(s.seconds)).expirationStatusAt(kNow), QString::fromLatin1(s.expected))
            << s.seconds;
    const auto past = withExpiration(kNowTime.addSecs(-1)).expirationStatusAt(kNow);
    ASSERT_TRUE(past);
    EXPECT_FALSE(past->startsWith("lblIn"));
    EXPECT_FALSE(DecryptedEntry().expirationStatusAt(kNow));
}

TEST(DecryptedEntryTest, OpenedAndLockedByTheCurrentUser) {
    DecryptedEntry e;
    EXPECT_FALSE(e.isOpenedByMe(QStringLiteral("u")));
    auto state = std::make_shared<EntryState>();
    state->isOpened = true;
    state->openedAudit = Audit();
    state->openedAudit->createdBy = QStringLiteral("u");
    e.resolvedState = state;
    EXPECT_TRUE(e.isOpenedByMe(QStringLiteral("u")));
    state->openedAudit->modifiedBy = QStringLiteral("other");
    EXPECT_FALSE(e.isOpenedByMe(QStringLiteral("u")));
    state->isLockedForEdit = true;
    EXPECT_FALSE(e.isLockedByMe(QStringLiteral("u")));
    state->lockedAudit = Audit();
    state->lockedAudit->modifiedBy = QStringLiteral("u");
    EXPECT_TRUE(e.isLockedByMe(QStringLiteral("u")));
}

TEST(DecryptedEntryTest, CloneWritesAndMerges) {
    DecryptedEntry e = entryWith(R"({"ConnectionType":1,"Name":"a"})", R"({"name":"n"})");
    e.isFromTemplate = true;
    e.resolvedCanViewPassword = true;
    e.version = 7;
    e.Entry::version = QStringLiteral("base");
    e.isFavoriteEntry = true;
    const DecryptedEntry c = e.clone();
    EXPECT_FALSE(c.isFromTemplate);
    EXPECT_FALSE(c.resolvedCanViewPassword);
    EXPECT_TRUE(c.isFavoriteEntry);
    EXPECT_EQ(c.connection->toJsonText(), e.connection->toJsonText());
    EXPECT_EQ(c.metadata, e.metadata);
    // The entry's own version is written, not the base record's.
    EXPECT_TRUE(e.toJsonText().contains(R"("version":7)"));
    EXPECT_FALSE(e.toJsonText().contains("base"));

    const auto a = EntryMetaData::fromJson(
        QByteArrayView(R"({"name":"a","description":"keep","permissions":{"users":{"u":{"roleId":"r"}}}})"));
    const auto b = EntryMetaData::fromJson(
        QByteArrayView(R"({"name":"b","permissions":{"users":{"u":{"roleId":null}},"groups":{}}})"));
    const EntryMetaData merged = mergedWithNonNullFrom(a, b);
    EXPECT_EQ(merged.name, "b");
    EXPECT_EQ(merged.description, "keep");
    EXPECT_EQ(merged.permissions->users->find("u")->roleId, "r");

    const QJsonObject lists = deepPreferAWithBNonNull(QJsonDocument::fromJson(R"({"l":[1,2],"k":1})").object(),
                                                      QJsonDocument::fromJson(R"({"l":[3],"k":null})").object());
    EXPECT_EQ(QJsonDocument(lists).toJson(QJsonDocument::Compact), R"({"k":1,"l":[3]})");
}

TEST(DecryptedEntryTest, SideRecords) {
    EXPECT_EQ(UnhealthyFlagsHelper::getIntByEnum(UnhealthyFlags::None), 0);
    EXPECT_EQ(UnhealthyFlagsHelper::getIntByEnum(UnhealthyFlags::Corrupt), 1);
    EXPECT_EQ(UnhealthyFlagsHelper::getIntByEnum(UnhealthyFlags::PasswordOrSensitiveKeyInvalid), 64);

    QJsonObject viewOnly = VaultPermission().toJson();
    for (auto it = viewOnly.begin(); it != viewOnly.end(); ++it)
        it.value() = QJsonValue::Null;
    viewOnly["viewVault"] = true;
    viewOnly["roleId"] = "r";
    QJsonObject copy = viewOnly;
    EXPECT_TRUE(PermissionModel::isRestricted(&copy));
    EXPECT_FALSE(copy.contains("roleId"));
    QJsonObject withFalse = viewOnly;
    withFalse["addEntries"] = false;
    EXPECT_FALSE(PermissionModel::isRestricted(&withFalse));
    QJsonObject partial{{"viewVault", true}};
    EXPECT_FALSE(PermissionModel::isRestricted(&partial));
    EXPECT_FALSE(PermissionModel::isRestricted(nullptr));

    EXPECT_EQ(EntryPassword().toJsonText(), R"({"passwordKey":null,"sensitiveKey":null,"version":null})");
}

TEST(LightEntryTest, BatchDecryptionKeepsObjectsAndSkipsTheRest) {
    const QByteArray key = CryptoUtils::generateKey(32);
    auto enc = [&](const char* clear) {
        return *CryptoUtils::encryptData(QString::fromUtf8(clear), key);
    };
    const QList<LightEntry> entries = {
        {"a", enc(R"({"Name":"first"})"), QStringLiteral("A")},
        {"b", enc("{}"), std::nullopt},
        {"c", enc("[1,2]"), std::nullopt},
        {"d", QString(), std::nullopt},
        {"e", QStringLiteral("not a cipher text"), std::nullopt},
        {"f", *CryptoUtils::encryptData(QStringLiteral(R"({"x":1})"), CryptoUtils::generateKey(32)), std::nullopt},
        {"a", enc(R"({"Name":"second"})"), std::nullopt},
    };
    const QMap<QString, QJsonObject> out = LightEntry::batchDecryptToJsonSync(entries, key);
    EXPECT_EQ(out.keys(), (QStringList{"a"}));
    EXPECT_EQ(out["a"]["Name"].toString(), "second");
}

} // namespace
} // namespace strovane::biz
