#include "app/startup_keys.h"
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
