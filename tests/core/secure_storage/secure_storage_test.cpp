#include "core/secure_storage/protected_json_file_map_storage.h"
#include "core/secure_storage/secure_storage_backend.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "platform/data_protection/data_protector.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace strovane {
namespace {

// A Secret Service stand-in that can stop answering.
class FakeKeyring : public StorageKeySource {
public:
    char tag() const override { return 'K'; }
    bool available() override { return answering; }
    std::optional<QByteArray> loadKey() override {
        if (!answering) {
            throw DataProtectionError(DataProtectionError::Kind::unavailable, 0, QStringLiteral("keyring locked"));
        }
        return key;
    }
    void storeKey(const QByteArray& k) override {
        if (!answering) {
            throw DataProtectionError(DataProtectionError::Kind::unavailable, 0, QStringLiteral("keyring locked"));
        }
        key = k;
    }
    bool answering = true;
    std::optional<QByteArray> key;
};

class FakeLegacyStore : public LegacySecureStore {
public:
    std::optional<QString> read(const QString& key, const SecureStorageOptions&) override {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    bool containsKey(const QString& key, const SecureStorageOptions&) override { return values.count(key) > 0; }
    void remove(const QString& key, const SecureStorageOptions&) override { values.erase(key); }
    std::map<QString, QString> values;
};

class SecureStorageTest : public ::testing::Test {
protected:
    // A new storage over the same file and key sources: what the next run of the program sees.
    StrovaneSecureStorage open() {
        auto protector = std::make_shared<DataProtector>(keyring, keyFile);
        auto file = std::make_shared<ProtectedJsonFileMapStorage>(storePath(), protector);
        return StrovaneSecureStorage(std::make_shared<SecureStorageBackend>(file, legacy));
    }
    QString storePath() const { return home.path() + QStringLiteral("/support/store.dat"); }
    QByteArray fileBytes() const {
        QFile f(storePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeRaw(const QByteArray& plaintext) {
        DataProtector protector(keyring, keyFile);
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        QFile f(storePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(protector.protect(plaintext));
    }

    test::TempHome home;
    std::shared_ptr<FakeKeyring> keyring = std::make_shared<FakeKeyring>();
    std::shared_ptr<KeyFileKeySource> keyFile =
        std::make_shared<KeyFileKeySource>(home.path() + QStringLiteral("/config/storage.key"));
    std::shared_ptr<FakeLegacyStore> legacy = std::make_shared<FakeLegacyStore>();
};

TEST_F(SecureStorageTest, EmptyStoreWithoutFile) {
    auto storage = open();
    EXPECT_EQ(storage.read("a"), std::nullopt);
    EXPECT_FALSE(storage.containsKey("a"));
    EXPECT_TRUE(storage.remove("a"));
    EXPECT_FALSE(QFile::exists(storePath()));
}

TEST_F(SecureStorageTest, PersistsAcrossRestartsAndProtectsTheFile) {
    open().write("zorvKey", QStringLiteral("c2VjcmV0"));
    open().write("masterPassword", QStringLiteral("1234"));
    EXPECT_FALSE(fileBytes().contains("c2VjcmV0"));
    EXPECT_TRUE(fileBytes().startsWith("SSV1K"));
    EXPECT_EQ(QFileInfo(storePath()).permissions() & 0x0077, 0); // no group or other access

    auto next = open();
    EXPECT_EQ(next.read("zorvKey"), QStringLiteral("c2VjcmV0"));
    EXPECT_EQ(next.read("masterPassword"), QStringLiteral("1234"));
    next.write("zorvKey", std::nullopt); // null changes nothing
    EXPECT_EQ(next.read("zorvKey"), QStringLiteral("c2VjcmV0"));
    EXPECT_TRUE(next.remove("zorvKey"));
    EXPECT_EQ(open().read("zorvKey"), std::nullopt);
}

TEST_F(SecureStorageTest, KeyFileUsedWhenNoKeyringAnswers) {
    keyring->answering = false;
    open().write("k", QStringLiteral("v"));
    EXPECT_TRUE(fileBytes().startsWith("SSV1F"));
    EXPECT_EQ(QFileInfo(keyFile->path()).permissions() & 0x0077, 0);
    // The keyring coming back does not move an existing store.
    keyring->answering = true;
    EXPECT_EQ(open().read("k"), QStringLiteral("v"));
    open().write("k2", QStringLiteral("v2"));
    EXPECT_TRUE(fileBytes().startsWith("SSV1F"));
}

TEST_F(SecureStorageTest, UnavailableKeyringNeverDeletesTheStore) {
    open().write("k", QStringLiteral("v"));
    const QByteArray before = fileBytes();
    keyring->answering = false;
    auto storage = open();
    EXPECT_EQ(storage.read("k"), std::nullopt);
    EXPECT_THROW(storage.write("k2", QStringLiteral("v2")), DataProtectionError);
    EXPECT_THROW(storage.containsKey("k"), DataProtectionError);
    EXPECT_EQ(fileBytes(), before);
    keyring->answering = true;
    EXPECT_EQ(open().read("k"), QStringLiteral("v"));
}

TEST_F(SecureStorageTest, DeletingAnAbsentKeyDoesNotRewrite) {
    open().write("k", QStringLiteral("v"));
    const QByteArray before = fileBytes();
    open().remove("other");
    EXPECT_EQ(fileBytes(), before);
}

TEST_F(SecureStorageTest, DamagedStoreIsDeletedAndThenUsable) {
    open().write("k", QStringLiteral("v"));
    struct Case {
        const char* name;
        std::function<QByteArray(QByteArray)> damage;
    };
    const Case cases[] = {
        {"flipped byte",
         [](QByteArray b) {
             b[b.size() / 2] = char(b[b.size() / 2] ^ 0x40);
             return b;
         }},
        {"truncated",
         [](QByteArray b) {
             return b.left(b.size() - 5);
         }},
        {"foreign bytes",
         [](QByteArray) {
             return QByteArray("not a protected blob at all, sorry");
         }},
        {"unknown key source",
         [](QByteArray b) {
             b[4] = 'Z';
             return b;
         }},
    };
    for (const Case& c : cases) {
        open().write("k", QStringLiteral("v"));
        const QByteArray damaged = c.damage(fileBytes());
        QFile f(storePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
        f.close();
        auto storage = open();
        EXPECT_EQ(storage.read("k"), std::nullopt) << c.name;
        EXPECT_FALSE(QFile::exists(storePath())) << c.name;
        storage.write("k", QStringLiteral("again"));
        EXPECT_EQ(open().read("k"), QStringLiteral("again")) << c.name;
    }
}

TEST_F(SecureStorageTest, FirstWriteAfterCorruptFileFailsThenSucceeds) {
    for (const char* plaintext : {"[]", "\"bare string\"", "42", " true "}) {
        writeRaw(plaintext);
        auto storage = open();
        try {
            storage.write("k", QStringLiteral("v"));
            ADD_FAILURE() << "expected an error for " << plaintext;
        } catch (const SecureStorageFormatError& error) {
            EXPECT_STREQ(error.what(), "JSON is not an object.") << plaintext;
        }
        EXPECT_FALSE(QFile::exists(storePath())) << plaintext;
        storage.write("k", QStringLiteral("v"));
        EXPECT_EQ(storage.read("k"), QStringLiteral("v")) << plaintext;
        QFile::remove(storePath());
    }
}

// A store file that is there but cannot be read at the moment (no access, an I/O error, no file
// handles left) while the flag is set.
class UnreadableFile : public ProtectedJsonFileMapStorage {
public:
    using ProtectedJsonFileMapStorage::ProtectedJsonFileMapStorage;
    bool failing = false;

protected:
    std::optional<QByteArray> readFileBytes() override {
        if (failing) {
            throw SecureStorageReadError("Input/output error");
        }
        return ProtectedJsonFileMapStorage::readFileBytes();
    }
};

TEST_F(SecureStorageTest, FailedReadChangesNothing) {
    open().write("token", QStringLiteral("t"));
    open().write("importExportKey", QStringLiteral("k"));
    const QByteArray before = fileBytes();

    auto file = std::make_shared<UnreadableFile>(storePath(), std::make_shared<DataProtector>(keyring, keyFile));
    file->failing = true;
    StrovaneSecureStorage storage(std::make_shared<SecureStorageBackend>(file, legacy));
    EXPECT_EQ(storage.read("token"), std::nullopt);
    EXPECT_THROW(storage.containsKey("token"), SecureStorageReadError);
    EXPECT_THROW(storage.write("other", QStringLiteral("v")), SecureStorageReadError);
    EXPECT_THROW(storage.remove("token"), SecureStorageReadError);
    EXPECT_EQ(fileBytes(), before);

    file->failing = false;
    EXPECT_EQ(storage.read("token"), QStringLiteral("t"));
    EXPECT_EQ(storage.read("importExportKey"), QStringLiteral("k"));
    EXPECT_FALSE(storage.containsKey("other"));
}

TEST_F(SecureStorageTest, StoreThatCannotBeOpenedIsAnErrorNotEmpty) {
    // Opening a directory fails the way a file without access does, even for root.
    ASSERT_TRUE(QDir().mkpath(storePath()));
    auto storage = open();
    EXPECT_THROW(storage.containsKey("k"), SecureStorageReadError);
    EXPECT_THROW(storage.write("k", QStringLiteral("v")), SecureStorageReadError);
    EXPECT_TRUE(QFileInfo(storePath()).isDir());
}

TEST_F(SecureStorageTest, NonStringMembersAreDropped) {
    writeRaw(R"({"a":"x","n":5,"z":null,"o":{}})");
    auto storage = open();
    EXPECT_EQ(storage.read("a"), QStringLiteral("x"));
    EXPECT_FALSE(storage.containsKey("n"));
    writeRaw("\"bare string\"");
    EXPECT_EQ(open().read("a"), std::nullopt);
    EXPECT_FALSE(QFile::exists(storePath()));
}

TEST_F(SecureStorageTest, LegacyValuesMigrateOnRead) {
    legacy->values["old"] = QStringLiteral("legacy value");
    auto storage = open();
    EXPECT_TRUE(storage.containsKey("old")); // asks the legacy store, moves nothing
    EXPECT_FALSE(QFile::exists(storePath()));
    EXPECT_EQ(storage.read("old"), QStringLiteral("legacy value"));
    EXPECT_TRUE(legacy->values.empty());
    EXPECT_EQ(open().read("old"), QStringLiteral("legacy value"));

    legacy->values["dup"] = QStringLiteral("stale");
    storage.write("dup", QStringLiteral("fresh"));
    EXPECT_TRUE(legacy->values.empty()); // a write drops the legacy copy
}

TEST_F(SecureStorageTest, BackwardCompatibilityOption) {
    EXPECT_TRUE(SecureStorageBackend::backwardCompatible({}));
    EXPECT_TRUE(SecureStorageBackend::backwardCompatible({{"useBackwardCompatibility", "False"}}));
    EXPECT_FALSE(SecureStorageBackend::backwardCompatible({{"useBackwardCompatibility", "false"}}));
}

TEST_F(SecureStorageTest, ConcurrentWritersLoseNothing) {
    open().write("seed", QStringLiteral("0"));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i) {
                open().write(QStringLiteral("k%1_%2").arg(t).arg(i), QStringLiteral("v"));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    auto storage = open();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(storage.containsKey(QStringLiteral("k%1_%2").arg(t).arg(i)));
        }
    }
}

TEST(SecureStorageDefaultTest, DefaultPathsStayInTheUsersFolders) {
    test::TempHome home;
    EXPECT_TRUE(ProtectedJsonFileMapStorage::defaultFilePath().startsWith(home.path()));
    EXPECT_TRUE(ProtectedJsonFileMapStorage::defaultKeyFilePath().startsWith(home.path()));
}

} // namespace
} // namespace strovane

namespace strovane {
namespace {

// The program's own storage, as a new process of it would open it, without a Secret Service.
TEST(SecureStorageDefaultTest, DefaultStoragePersistsWithTheKeyFile) {
    test::TempHome home;
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS"); // never touch the developer's real keyring
    StrovaneSecureStorage().write("importExportKey", QStringLiteral("a2V5"));
    EXPECT_EQ(StrovaneSecureStorage().read("importExportKey"), QStringLiteral("a2V5"));
    EXPECT_TRUE(QFile::exists(ProtectedJsonFileMapStorage::defaultKeyFilePath()));
    EXPECT_TRUE(QFile::exists(ProtectedJsonFileMapStorage::defaultFilePath()));
    if (!bus.isEmpty()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }
}

} // namespace
} // namespace strovane

namespace strovane {
namespace {

TEST(SecretServiceKeySourceTest, NoSessionBusMeansUnavailableNotMissing) {
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    SecretServiceKeySource keyring(QStringLiteral("test"));
    EXPECT_FALSE(keyring.available());
    try {
        keyring.loadKey();
        ADD_FAILURE() << "expected an error";
    } catch (const DataProtectionError& error) {
        EXPECT_EQ(error.kind(), DataProtectionError::Kind::unavailable);
    }
    if (!bus.isEmpty()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
    }
}

} // namespace
} // namespace strovane
