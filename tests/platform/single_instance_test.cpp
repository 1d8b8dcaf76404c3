#include "platform/desktop_integration/single_instance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(SingleInstanceTest, SecondStartHandsOverItsArgumentsAndYields) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sock"));
    SingleInstance first(path);
    ASSERT_TRUE(first.ensureSingle({}));
    QSignalSpy spy(&first, &SingleInstance::anotherInstanceStarted);

    SingleInstance second(path);
    EXPECT_FALSE(second.ensureSingle({QStringLiteral("strovane://open?id=1"), QStringLiteral("é")}));
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(spy.at(0).at(0).toStringList(),
              QStringList({QStringLiteral("strovane://open?id=1"), QStringLiteral("é")}));
    // The socket is private to the user.
    EXPECT_FALSE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::WriteOther));
}

TEST(SingleInstanceTest, StaleSocketFromACrashedInstanceIsReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sock"));
    {
        // Leave a socket file behind with nobody listening.
        QLocalServer crashed;
        crashed.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(crashed.listen(path));
        crashed.close();
        QFile stale(path);
        if (!stale.exists()) {
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        }
    }
    SingleInstance instance(path);
    EXPECT_TRUE(instance.ensureSingle({}));
    SingleInstance later(path);
    EXPECT_FALSE(later.ensureSingle({}));
}

} // namespace
} // namespace strovane
