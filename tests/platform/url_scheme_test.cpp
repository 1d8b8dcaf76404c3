#include "platform/desktop_integration/url_scheme.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UrlSchemeTest, ExecLineQuotesThePathWhateverItHolds) {
    struct Case {
        const char* path;
        const char* exec; // as the line stands in the file
    };
    const Case cases[] = {
        {"/usr/bin/strovane", R"(Exec="/usr/bin/strovane" %u)"},
        {"/opt/My Apps/strovane", R"(Exec="/opt/My Apps/strovane" %u)"},
        {"/tmp/a$b`c\"d\\e;f", R"(Exec="/tmp/a\\$b\\`c\\"d\\\\e;f" %u)"},
        {"/tmp/100%/x", R"(Exec="/tmp/100%%/x" %u)"},
    };
    for (const Case& c : cases) {
        const QString entry = urlSchemeDesktopEntry(QStringLiteral("strovane"), QString::fromUtf8(c.path));
        EXPECT_TRUE(entry.split('\n').contains(QString::fromUtf8(c.exec))) << entry.toStdString();
        EXPECT_TRUE(entry.contains("\nMimeType=x-scheme-handler/strovane;\n"));
    }
}

TEST(UrlSchemeTest, EntryIsWrittenAndNamedTheDefaultHandlerWithoutAShell) {
    test::TempHome home;
    // A registrar that records the arguments it was given, one per line.
    const QString registrar = home.path() + QStringLiteral("/bin/fake-xdg-mime");
    const QString record = home.path() + QStringLiteral("/registrar-args");
    ASSERT_TRUE(QDir().mkpath(home.path() + QStringLiteral("/bin")));
    {
        QFile script(registrar);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n").toUtf8());
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString path = registerUrlScheme(QStringLiteral("strovane"), QStringLiteral("/opt/q pm/strovane"), registrar);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.startsWith(home.path()));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/applications/strovane-url-handler.desktop")));
    EXPECT_EQ(readAll(path),
              urlSchemeDesktopEntry(QStringLiteral("strovane"), QStringLiteral("/opt/q pm/strovane")).toUtf8());

    QDeadlineTimer deadline(10000);
    while (!QFile::exists(record) && !deadline.hasExpired())
        QThread::msleep(20);
    QThread::msleep(50);
    EXPECT_EQ(readAll(record), "default\nstrovane-url-handler.desktop\nx-scheme-handler/strovane\n");
}

} // namespace
} // namespace strovane
