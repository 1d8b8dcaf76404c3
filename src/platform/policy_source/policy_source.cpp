#include "platform/policy_source/policy_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLocale>

#include <pwd.h>
#include <unistd.h>

namespace strovane {
namespace {

std::optional<QString> valueText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 whole = value.toInteger(std::numeric_limits<qint64>::min());
        if (whole != std::numeric_limits<qint64>::min() && static_cast<double>(whole) == number)
            return QString::number(whole);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    default:
        // Null, arrays and objects have no registry counterpart that reads as a policy.
        return std::nullopt;
    }
}

} // namespace

FilePolicySource::FilePolicySource(ProblemCallback onProblem, QString root, QString login, uint expectedOwnerId)
    : onProblem_(std::move(onProblem)), root_(QDir::cleanPath(root)), login_(std::move(login)),
      expectedOwnerId_(expectedOwnerId) {
    if (login_.isEmpty())
        login_ = currentLogin();
}

QString FilePolicySource::currentLogin() {
    const passwd* entry = getpwuid(geteuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString FilePolicySource::machineFilePath() const {
    return root_ + QStringLiteral("/policies.json");
}

QString FilePolicySource::userFilePath() const {
    // A login never holds a path separator; refuse one rather than leave the users folder.
    if (login_.isEmpty() || login_.contains(QLatin1Char('/')) || login_.startsWith(QLatin1Char('.')))
        return QString();
    return root_ + QStringLiteral("/users/") + login_ + QStringLiteral(".json");
}

void FilePolicySource::report(const QString& message) const {
    if (onProblem_)
        onProblem_(message);
}

bool FilePolicySource::trusted(const QString& path, QString* why) const {
    // The file and every folder from it up to the root must be the administrator's alone.
    QString current = path;
    while (true) {
        const QFileInfo info(current);
        if (info.ownerId() != expectedOwnerId_) {
            *why = QStringLiteral("%1 is not owned by the administrator").arg(current);
            return false;
        }
        if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
            *why = QStringLiteral("%1 can be written by users other than the administrator").arg(current);
            return false;
        }
        if (current == root_ || current.size() <= root_.size())
            return true;
        current = QFileInfo(current).absolutePath();
    }
}

std::optional<QJsonObject> FilePolicySource::readTrusted(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path))
        return std::nullopt;
    QString why;
    if (!trusted(path, &why)) {
        report(QStringLiteral("Policy file %1 ignored: %2").arg(path, why));
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        report(QStringLiteral("Policy file %1 could not be read: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        const int line = static_cast<int>(data.left(error.offset).count('\n')) + 1;
        report(
            QStringLiteral("Policy file %1, line %2: %3, file ignored").arg(path).arg(line).arg(error.errorString()));
        return std::nullopt;
    }
    if (!document.isObject()) {
        report(QStringLiteral("Policy file %1, line 1: not a JSON object, file ignored").arg(path));
        return std::nullopt;
    }
    return document.object();
}

const QJsonObject& FilePolicySource::policies(bool machine) {
    std::optional<QJsonObject>& slot = machine ? machine_ : user_;
    if (!slot)
        slot = readTrusted(machine ? machineFilePath() : userFilePath()).value_or(QJsonObject());
    return *slot;
}

std::optional<QString> FilePolicySource::fetchAppGPOSetting(bool machine, const QString& valueName) {
    const QJsonObject& object = policies(machine);
    const auto it = object.constFind(valueName);
    if (it == object.constEnd())
        return std::nullopt;
    return valueText(*it);
}

} // namespace strovane
