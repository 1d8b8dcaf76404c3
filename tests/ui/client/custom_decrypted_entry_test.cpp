#include "ui/client/custom_decrypted_entry.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(CustomDecryptedEntry, DefaultsAndDisabledNodes) {
    const CustomDecryptedEntry plain;
    EXPECT_TRUE(plain.enabled());
    EXPECT_FALSE(plain.favoriteFolder());
    EXPECT_FALSE(plain.onTap());
    EXPECT_FALSE(plain.nodeKey);

    QLabel lock;
    CustomDecryptedEntry::Args args;
    args.entry = std::make_shared<biz::DecryptedEntry>();
    args.trailingWidgets = QList<QPointer<QWidget>>{&lock};
    args.enabled = false;
    args.disabledReason = QStringLiteral("NotYetSupported");
    const CustomDecryptedEntry disabled(args);
    EXPECT_FALSE(disabled.enabled());
    EXPECT_EQ(disabled.disabledReason(), QStringLiteral("NotYetSupported"));
    EXPECT_EQ(disabled.trailingWidgets()->first(), &lock);
}

} // namespace
} // namespace strovane
