#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace strovane {

// Stored values the program sets through the preference service, by name.
enum class PreferencesServiceValues {
    // Set before a file goes to another program, so that losing the focus to it does not lock.
    bypassLock,
};

// No organisation key can be had for a cloud data source: none was identified, or its key is not stored.
class MissingBusinessContextException : public std::runtime_error {
public:
    explicit MissingBusinessContextException(std::optional<QString> applicationId)
        : std::runtime_error("Missing business context"), applicationId_(std::move(applicationId)) {}
    const std::optional<QString>& applicationId() const { return applicationId_; }

private:
    std::optional<QString> applicationId_;
};

// Writes the named stored values into the preferences store of the provider container.
class PreferenceService {
public:
    // The preferences key of a value ("bypassLock").
    static QString keyOf(PreferencesServiceValues value);

    // Stores a boolean under the value's key; answers true. Throws std::logic_error
    // ("RefHolder not initialized") before start-up has made the provider container.
    static bool setValue(PreferencesServiceValues value, bool stored);

    // The organisation key bytes of the cloud data source with this id (the caller has picked the data
    // source: the given one, else the one with the given id, else the selected one), read from the secure
    // preference "company-key-" + id. Without an id, or without the preference, logs and throws
    // MissingBusinessContextException. The key itself is never logged.
    static QByteArray getEncryptionKey(const std::optional<QString>& dataSourceId);

    // Tests: where secure preferences are read from (empty: the secure storage).
    static void setSecureReaderForTesting(std::function<std::optional<QString>(const QString&)> reader);
};

} // namespace strovane
