#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

namespace strovane::test {

// Points the per-user XDG folders at a fresh temporary folder for one test, and restores them.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return dir_.path(); }
    QString dataHome() const { return dir_.path() + QStringLiteral("/data"); }
    QString stateHome() const { return dir_.path() + QStringLiteral("/state"); }
    QString configDirs() const { return dir_.path() + QStringLiteral("/etc-xdg"); }

private:
    QTemporaryDir dir_;
    std::map<QByteArray, std::pair<bool, QByteArray>> saved_;
};

} // namespace strovane::test
