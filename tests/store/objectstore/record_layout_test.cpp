#include "store/objectstore_gen/ob_entities.h"
#include "store/objectstore_gen/ob_model.h"

#include "store/objectstore/errors.h"
#include "store/objectstore/flat_builder.h"
#include "store/objectstore/flat_table.h"
#include "store/objectstore/record_verifier.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <tuple>
#include <utility>

namespace strovane {
namespace {

using obstore::bindingOf;
using obstore::FlatBuilder;
using obstore::FlatTable;

template <typename T> QByteArray writeRecord(const T& object) {
    FlatBuilder builder;
    bindingOf<T>().write(object, builder);
    return builder.data().toByteArray();
}

quint16 u16(const QByteArray& b, qsizetype pos) {
    quint16 v;
    std::memcpy(&v, b.constData() + pos, 2);
    return v;
}

struct VtableInfo {
    qsizetype vtablePos;
    quint16 vtableSize;
};

VtableInfo vtableOf(const QByteArray& record) {
    quint32 root;
    std::memcpy(&root, record.constData(), 4);
    qint32 soffset;
    std::memcpy(&soffset, record.constData() + root, 4);
    const qsizetype vt = qsizetype(root) - soffset;
    return {vt, u16(record, vt)};
}

// Nullable properties that a new object sets: a fresh record holds them too.
bool setByNewObject(const obstore::EntityDef& entity, const obstore::PropertyDef& p) {
    const std::pair<const char*, const char*> set[] = {{"OBZorvVault", "offlineEntriesLoaded"},
                                                       {"OBEntry", "offlineCreationDate"}};
    return std::any_of(std::begin(set), std::end(set), [&](const auto& s) {
        return entity.name == QLatin1String(s.first) && p.name == QLatin1String(s.second);
    });
}

// Every entity: a fresh object's record passes the stock verifier, has a vtable of every slot, holds exactly its
// non-nullable fields and the nullable ones a new object sets, and reads back to an object that writes the same
// bytes.
template <typename T> void checkEntityLayout() {
    const auto& entity = *bindingOf<T>().entity;
    SCOPED_TRACE(entity.name.toStdString());
    const QByteArray record = writeRecord(T{});
    EXPECT_TRUE(test::stockVerifierAccepts(record, entity));
    EXPECT_EQ(vtableOf(record).vtableSize, 4 + 2 * entity.slotCount());
    EXPECT_EQ(record.size() % 4, 0);
    const FlatTable table(record);
    for (const auto& p : entity.properties)
        EXPECT_EQ(table.has(p.slot()), !p.nullable || setByNewObject(entity, p)) << p.name.toStdString();
    const T back = bindingOf<T>().read(nullptr, table);
    EXPECT_EQ(writeRecord(back), record);
}

template <typename... Ts> void checkAll(std::tuple<Ts...>*) {
    (checkEntityLayout<Ts>(), ...);
}

TEST(RecordLayout, EveryEntityFollowsTheLayoutRule) {
    checkAll(static_cast<ObEntityTypes*>(nullptr));
}

OBAudit sampleAudit() {
    OBAudit a;
    a.id = 7;
    a.createdBy = QStringLiteral("u1");
    a.createdByUsername = QStringLiteral("Ana");
    a.createdDate = QDateTime::fromMSecsSinceEpoch(1700000000123);
    a.createdOn = 1700000000;
    a.modifiedBy = QString();
    a.modifiedByUsername = QStringLiteral("Bé");
    a.modifiedDate = QDateTime::fromMSecsSinceEpoch(-1);
    a.modifiedOn = -5;
    return a;
}

// Pins the exact bytes: a change of layout breaks every store already written.
TEST(RecordLayout, AuditGoldenBytes) {
    const QByteArray record = writeRecord(sampleAudit());
    EXPECT_EQ(record.toHex(),
              QByteArray("1c00000018003c00340030002c0024001c00180014000c000400000018000000fbffffffffffffff"
                         "ffffffffffffffff280000002c00000000f15365000000007b68e5cf8b0100002000000024000000"
                         "07000000000000000300000042c3a900000000000000000003000000416e61000200000075310000"))
        << record.toHex().constData();
}

TEST(RecordLayout, VaultGoldenBytesAndNullables) {
    OBVault v;
    v.id = 3;
    v.vaultId = QStringLiteral("v-1");
    v.name = QString();
    v.type = 1;
    v.version = 2;
    v.offlineEntriesLoaded = true;
    v.isAllowedOffline = false;
    v.audit.setTargetId(9);
    const QByteArray record = writeRecord(v);
    EXPECT_EQ(record.toHex(),
              QByteArray("3000000000002a00780070006c00680000006000580050004800400038003000280020001800170000000800"
                         "070000002a000000000000000000000000000000000000000000000100000000000000000000000000000000"
                         "020000000000000000000000000000000100000000000000000000000000000000000000000000000900000000"
                         "000000000000000000000000000000000000001000000014000000030000000000000000000000000000000300"
                         "0000762d3100"))
        << record.toHex().constData();
    const FlatTable t(record);
    EXPECT_FALSE(t.has(3));  // description null
    EXPECT_FALSE(t.has(15)); // recentlyViewedDate null
    EXPECT_TRUE(t.has(17));  // isAllowedOffline false is still a value
    EXPECT_TRUE(t.has(2));   // name "" is written
    const OBVault back = bindingOf<OBVault>().read(nullptr, t);
    EXPECT_EQ(back.name, QString(""));
    EXPECT_FALSE(back.name.isNull());
    EXPECT_EQ(back.description, std::nullopt);
    EXPECT_EQ(back.isAllowedOffline, std::optional<bool>(false));
    EXPECT_EQ(back.audit.targetId(), 9);
    EXPECT_EQ(back.vaultPermissions.targetId(), 0);
    EXPECT_EQ(vtableOf(record).vtableSize, 4 + 2 * 19);
}

TEST(RecordLayout, NullableEmptyTextStaysEmptyNotNull) {
    OBVault v;
    v.description = QString("");
    const OBVault back = bindingOf<OBVault>().read(nullptr, FlatTable(writeRecord(v)));
    ASSERT_TRUE(back.description.has_value());
    EXPECT_TRUE(back.description->isEmpty());
}

// Texts are copied in blocks with an ASCII guess; a text of any length, with a non-ASCII character anywhere,
// must come back unchanged. A builder reused after a larger record writes the same bytes as a fresh one.
TEST(RecordLayout, TextsOfEveryLengthRoundTripThroughAReusedBuilder) {
    FlatBuilder reused;
    for (int length : {1, 15, 16, 17, 31, 33, 300}) {
        for (int special = -1; special < length; special += (length > 40 ? 37 : 1)) {
            QString text(length, QLatin1Char('a'));
            if (special >= 0)
                text[special] = QChar(0x00E9);
            OBAudit a = sampleAudit();
            a.createdByUsername = text;
            SCOPED_TRACE(text.toStdString());
            reused.reset();
            bindingOf<OBAudit>().write(a, reused);
            const QByteArray record = reused.data().toByteArray();
            EXPECT_EQ(record, writeRecord(a));
            EXPECT_EQ(bindingOf<OBAudit>().read(nullptr, FlatTable(record)).createdByUsername, text);
            // A much larger record next leaves nothing behind for the small one after it.
            OBAudit big = a;
            big.createdBy = QString(2000, QLatin1Char('z'));
            reused.reset();
            bindingOf<OBAudit>().write(big, reused);
        }
    }
}

TEST(RecordLayout, GlobalRecentEntryLeavesTheRetiredSlotEmpty) {
    OBGlobalRecentEntry e;
    e.viewedDate = QDateTime::fromMSecsSinceEpoch(5000);
    const QByteArray record = writeRecord(e);
    const auto vt = vtableOf(record);
    EXPECT_EQ(vt.vtableSize, 4 + 2 * 11);
    EXPECT_EQ(u16(record, vt.vtablePos + 4 + 2 * 8), 0);
    EXPECT_NE(u16(record, vt.vtablePos + 4 + 2 * 9), 0);
    const auto back = bindingOf<OBGlobalRecentEntry>().read(nullptr, FlatTable(record));
    EXPECT_EQ(back.viewedDate.toMSecsSinceEpoch(), 5000);
    // Dates come back in UTC, the same instant; display converts them to local time.
    EXPECT_EQ(back.viewedDate.timeSpec(), Qt::UTC);
    EXPECT_EQ(back.viewedDate, QDateTime::fromMSecsSinceEpoch(5000));
}

// A new server vault has not loaded its entries yet: false, written as a value; a record from before the
// property existed still reads null.
TEST(RecordLayout, NewZorvVaultHasNotLoadedItsEntries) {
    const OBZorvVault fresh;
    EXPECT_EQ(fresh.offlineEntriesLoaded, std::optional<bool>(false));
    EXPECT_EQ(fresh.isAllowedOffline, true);
    const QByteArray record = writeRecord(fresh);
    const FlatTable t(record);
    EXPECT_TRUE(t.has(21));
    EXPECT_FALSE(t.has(22)); // recentlyViewedDate
    EXPECT_FALSE(t.has(23)); // masterPassword
    EXPECT_EQ(bindingOf<OBZorvVault>().read(nullptr, t).offlineEntriesLoaded, std::optional<bool>(false));

    OBZorvVault unknown;
    unknown.offlineEntriesLoaded = std::nullopt;
    const QByteArray without = writeRecord(unknown);
    EXPECT_FALSE(FlatTable(without).has(21));
    EXPECT_EQ(bindingOf<OBZorvVault>().read(nullptr, FlatTable(without)).offlineEntriesLoaded, std::nullopt);
}

// A cached entry without a creation date counts as created at the epoch (so it is expired), both as a new
// object and when its record has no date.
TEST(RecordLayout, EntryWithoutCreationDateReadsTheEpoch) {
    const OBEntry fresh;
    ASSERT_TRUE(fresh.offlineCreationDate.has_value());
    EXPECT_EQ(fresh.offlineCreationDate->toMSecsSinceEpoch(), 0);

    OBEntry e;
    e.offlineCreationDate = std::nullopt;
    const QByteArray record = writeRecord(e);
    EXPECT_FALSE(FlatTable(record).has(12));
    const OBEntry back = bindingOf<OBEntry>().read(nullptr, FlatTable(record));
    ASSERT_TRUE(back.offlineCreationDate.has_value());
    EXPECT_EQ(back.offlineCreationDate->toMSecsSinceEpoch(), 0);

    e.offlineCreationDate = QDateTime::fromMSecsSinceEpoch(1234);
    EXPECT_EQ(bindingOf<OBEntry>().read(nullptr, FlatTable(writeRecord(e))).offlineCreationDate,
              QDateTime::fromMSecsSinceEpoch(1234));
}

TEST(RecordLayout, StringListsKeepOrderAndEmptiness) {
    OBPartialConnectionModel n;
    n.templateGroup = QStringList{QStringLiteral("b"), QStringLiteral("a")};
    n.allTags = QStringList{};
    const auto back = bindingOf<OBPartialConnectionModel>().read(nullptr, FlatTable(writeRecord(n)));
    EXPECT_EQ(back.templateGroup, (QStringList{"b", "a"}));
    ASSERT_TRUE(back.allTags.has_value());
    EXPECT_TRUE(back.allTags->isEmpty());
    EXPECT_FALSE(back.parentId.has_value());
}

// A record written before later properties existed: its shorter vtable reads them as their defaults.
TEST(RecordLayout, ShortVtableReadsDefaults) {
    FlatBuilder b;
    b.startTable(2);
    b.addInt64(0, 4);
    b.finish(b.endTable());
    const auto v = bindingOf<OBVault>().read(nullptr, FlatTable(b.data()));
    EXPECT_EQ(v.id, 4);
    EXPECT_EQ(v.vaultId, QString(""));
    EXPECT_FALSE(v.offlineEntriesLoaded);
    EXPECT_EQ(v.isAllowedOffline, std::nullopt);
    const auto g = bindingOf<OBGlobalRecentEntry>().read(nullptr, FlatTable(b.data()));
    EXPECT_EQ(g.viewedDate.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(g.entryName, std::nullopt);
}

TEST(RecordLayout, DamagedRecordsFailWithTheirErrorKind) {
    const QByteArray good = writeRecord(sampleAudit());
    // Cut short at every length: a range error, or (when only trailing padding went) the same object.
    for (qsizetype n = 0; n < good.size(); ++n) {
        const QByteArray cut = good.left(n);
        try {
            const OBAudit back = bindingOf<OBAudit>().read(nullptr, FlatTable(cut));
            EXPECT_EQ(writeRecord(back), good) << n;
        } catch (const obstore::RangeError&) {
        }
    }
    // Any single damaged byte: an error of the store's kinds or an object, never a read outside the record.
    for (qsizetype pos = 0; pos < good.size(); ++pos) {
        for (char value : {char(0x00), char(0x7F), char(0x80), char(0xFF)}) {
            QByteArray damaged = good;
            damaged[pos] = value;
            try {
                bindingOf<OBAudit>().read(nullptr, FlatTable(damaged));
            } catch (const obstore::StoreException&) {
            }
        }
    }
    // A text that is not UTF-8.
    OBAudit a = sampleAudit();
    QByteArray bad = writeRecord(a);
    const qsizetype at = bad.indexOf("Ana");
    bad[at] = char(0xC3);
    bad[at + 1] = char(0x28);
    EXPECT_THROW(bindingOf<OBAudit>().read(nullptr, FlatTable(bad)), obstore::FormatError);
    // A date beyond the representable range.
    a.createdDate = QDateTime::fromMSecsSinceEpoch(1);
    QByteArray far = writeRecord(a);
    const FlatTable t(far);
    const qint64 big = 8'640'000'000'000'001LL;
    std::memcpy(far.data() + t.fieldPos(3), &big, 8);
    EXPECT_THROW(bindingOf<OBAudit>().read(nullptr, FlatTable(far)), obstore::RangeError);
}

TEST(RecordLayout, Utf8Validation) {
    struct Case {
        QByteArray bytes;
        bool ok;
    };
    const Case cases[] = {
        {"plain", true},         {"\xC3\xA9", true},          {"\xF0\x9F\x98\x80", true}, {"\xC0\xAF", false},
        {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false},        {"\x80", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            FlatTable::isWellFormedUtf8(reinterpret_cast<const uint8_t*>(c.bytes.constData()), size_t(c.bytes.size())),
            c.ok)
            << c.bytes.toHex().constData();
}

} // namespace
} // namespace strovane
