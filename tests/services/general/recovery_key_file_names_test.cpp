#include "services/general/pdf/recovery_key_file_names.h"

#include "support/wait.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane::test {
namespace {

// Without a localisation the keys show as themselves.
const QString kTitle = QStringLiteral("QuorlenCloud lblRecoveryKey");

TEST(RecoveryKeyFileNamesTest, FileNameCarriesTheOrganisationAddressMadeSafe) {
    struct Case {
        std::optional<QString> url;
        QString expected;
    };
    const QList<Case> cases = {
        {"https://acme.quorlen.cloud/team/", kTitle + " acme.quorlen.cloud-team-.pdf"},
        {"HTTP://a:b*c", kTitle + " a b c.pdf"},
        {"   ", kTitle + ".pdf"},
        {std::nullopt, kTitle + ".pdf"},
        {"https://:*?<>|", kTitle + ".pdf"},
        {"https://" + QString(70, u'x'), kTitle + " " + QString(60, u'x') + ".pdf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecoveryKeyFileNames::recoveryKeyFileName(c.url), c.expected)
            << c.url.value_or("<none>").toStdString();
    EXPECT_EQ(RecoveryKeyFileNames::sanitizeForFileName(QString(59, u'y') + "  z"), QString(59, u'y'));
    EXPECT_EQ(RecoveryKeyFileNames::sanitizeForFileName("tab\there\x01"), QStringLiteral("tab here"));
}

TEST(RecoveryKeyFileNamesTest, FreeNameCountsUpToNinetyNineThenGivesUp) {
    QTemporaryDir dir;
    EXPECT_EQ(wait(RecoveryKeyFileNames::uniqueFileNameIn(dir.path(), "key.pdf")), QStringLiteral("key.pdf"));
    QFile(dir.filePath("key.pdf")).open(QIODevice::WriteOnly);
    EXPECT_EQ(wait(RecoveryKeyFileNames::uniqueFileNameIn(dir.path(), "key.pdf")), QStringLiteral("key(1).pdf"));
    for (int n = 1; n <= 99; ++n)
        QFile(dir.filePath(QStringLiteral("key(%1).pdf").arg(n))).open(QIODevice::WriteOnly);
    EXPECT_EQ(wait(RecoveryKeyFileNames::uniqueFileNameIn(dir.path(), "key.pdf")), QStringLiteral("key.pdf"));
    EXPECT_EQ(wait(RecoveryKeyFileNames::uniqueFileNameIn(std::nullopt, "key.pdf")), QStringLiteral("key.pdf"));
}

TEST(RecoveryKeyFileNamesTest, KeyTitleNamesTheExpiryOrTheVersion) {
    EXPECT_EQ(RecoveryKeyFileNames::keyTitle("2026-01-17", true),
              QStringLiteral("lblRecoveryKey (lblExpiresOn 2026-01-17)"));
    EXPECT_EQ(RecoveryKeyFileNames::keyTitle("3", false), QStringLiteral("lblRecoveryKey (lblversionx)"));
}

} // namespace
} // namespace strovane::test
