#include "app/startup_keys.h"
#include "core/secure_storage/secure_storage_backend.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "support/temp_home.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(StartupKeysTest, ZorvKeyIsCreatedOnceAndNeverReplaced) {
    test::TempHome home;
    StrovaneSecureStorage storage;
    createZorvKey(storage);
    const std::optional<QString> first = storage.read(QStringLiteral("zorvKey"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), 44);
    EXPECT_EQ(QByteArray::fromBase64(first->toLatin1()).size(), 32);
    createZorvKey(storage);
    EXPECT_EQ(StrovaneSecureStorage().read(QStringLiteral("zorvKey")), first);
}

// The default store, failing to read while the flag is set.
class UnreadableFile : public ProtectedJsonFileMapStorage {
public:
    bool failing = false;

protected:
    std::optional<QByteArray> readFileBytes() override {
        if (failing)
            throw SecureStorageReadError("Too many open files");
        return ProtectedJsonFileMapStorage::readFileBytes();
    }
};

TEST(StartupKeysTest, ZorvKeyIsNotReplacedWhenTheStoreCannotBeRead) {
    test::TempHome home;
    StrovaneSecureStorage().write(QStringLiteral("zorvKey"), QStringLiteral("b2xkIGtleQ=="));
    auto file = std::make_shared<UnreadableFile>();
    file->failing = true;
    StrovaneSecureStorage storage(
        std::make_shared<SecureStorageBackend>(file, std::make_shared<NullLegacySecureStore>()));
    EXPECT_THROW(createZorvKey(storage), SecureStorageReadError);
    file->failing = false;
    EXPECT_EQ(storage.read(QStringLiteral("zorvKey")), QStringLiteral("b2xkIGtleQ=="));
}

TEST(StartupKeysTest, ImportExportKeyIsWrittenWhenMissingOrEmpty) {
    test::TempHome home;
    const QString expected = QString::fromLatin1(importExportKeyText().toLatin1().toBase64());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]{32}$")).match(importExportKeyText()).hasMatch());

    StrovaneSecureStorage storage;
    createImportExportKey(storage);
    EXPECT_EQ(storage.read(QStringLiteral("importExportKey")), expected);

    storage.write(QStringLiteral("importExportKey"), QString());
    createImportExportKey(storage);
    EXPECT_EQ(storage.read(QStringLiteral("importExportKey")), expected);

    // A value that is there stays as it is.
    storage.write(QStringLiteral("importExportKey"), QStringLiteral("b3RoZXI="));
    createImportExportKey(storage);
    EXPECT_EQ(storage.read(QStringLiteral("importExportKey")), QStringLiteral("b3RoZXI="));
}

} // namespace
} // namespace strovane
