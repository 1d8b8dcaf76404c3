#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>

namespace strovane {

// Where administrator policies come from: on Windows the registry's machine and user policy keys;
// here a JSON file per scope that only root can write.
class PolicySource {
public:
    virtual ~PolicySource() = default;
    // The value named `valueName` for the machine (true) or the current user (false), as text
    // (numbers in decimal, booleans "true"/"false"); nothing when absent or of another kind.
    virtual std::optional<QString> fetchAppGPOSetting(bool machine, const QString& valueName) = 0;
};

// Policies from "<root>/policies.json" (machine) and "<root>/users/<login>.json" (user), each one
// JSON object from policy name to value. A file, or a folder on its way below the root, that is
// not owned by the expected owner (root) or that its group or others may write is ignored, so a
// user cannot grant themselves what the administrator forbids. Every ignored or unreadable file is
// reported once through the problem callback, with the file (and line).
class FilePolicySource : public PolicySource {
public:
    static constexpr const char* defaultRoot = "/etc/strovane";

    using ProblemCallback = std::function<void(const QString&)>;

    // `login` empty means the login of the effective user; `expectedOwnerId` is root's 0 except in tests.
    explicit FilePolicySource(ProblemCallback onProblem = {}, QString root = QString::fromLatin1(defaultRoot),
                              QString login = QString(), uint expectedOwnerId = 0);

    std::optional<QString> fetchAppGPOSetting(bool machine, const QString& valueName) override;

    QString machineFilePath() const;
    QString userFilePath() const;

    // The login name of the effective user, from the user database (not from the environment).
    static QString currentLogin();

private:
    const QJsonObject& policies(bool machine);
    std::optional<QJsonObject> readTrusted(const QString& path);
    bool trusted(const QString& path, QString* why) const;
    void report(const QString& message) const;

    ProblemCallback onProblem_;
    QString root_;
    QString login_;
    uint expectedOwnerId_;
    std::optional<QJsonObject> machine_;
    std::optional<QJsonObject> user_;
};

} // namespace strovane
