#include "core/config/env_file.h"

#include "core/config/config_log.h"

#include <QFile>

// The environment file is a resource of the core library; register it once.
static void initConfigResources() {
    static bool done = [] {
        Q_INIT_RESOURCE(strovane_config);
        return true;
    }();
    (void)done;
}

namespace strovane {

bool EnvFile::load(const QString& path) {
    initConfigResources();
    values_.clear();
    loaded_ = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error_ = QStringLiteral("Environment file %1 not found: %2").arg(path, file.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().isEmpty()) {
        error_ = QStringLiteral("Environment file %1 is empty").arg(path);
        return false;
    }
    parse(text, path);
    return true;
}

void EnvFile::parse(const QString& text, const QString& fileName) {
    values_.clear();
    error_.clear();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
        if (key.isEmpty()) {
            logConfigProblem(
                QStringLiteral("Environment file %1, line %2: not a KEY=VALUE line, skipped").arg(fileName).arg(i + 1));
            continue;
        }
        values_.insert(key, line.mid(equals + 1).trimmed());
    }
    loaded_ = true;
}

std::optional<QString> EnvFile::value(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace strovane
