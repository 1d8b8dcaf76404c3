#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace strovane {

// The ".env" file that ships with the program: one KEY=VALUE per line. Blank lines and lines
// starting with "#" are comments; any other line without "=" or with an empty key is skipped with
// one log line naming the file and the line, and the rest applies.
class EnvFile {
public:
    static constexpr const char* defaultPath = ":/assets/.env";

    // Reads `path`. False when the file is missing or holds no text; the values are then empty.
    bool load(const QString& path = QString::fromLatin1(defaultPath));
    // Parses `text` as the content of `fileName` (used in log lines).
    void parse(const QString& text, const QString& fileName);

    bool isLoaded() const { return loaded_; }
    // Why load() failed, for the log.
    const QString& error() const { return error_; }

    std::optional<QString> value(const QString& key) const;
    const QHash<QString, QString>& values() const { return values_; }

private:
    QHash<QString, QString> values_;
    QString error_;
    bool loaded_ = false;
};

} // namespace strovane
