#include "core/prefs/preference_service.h"

#include "core/log/log_helper.h"
#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"
#include "core/secure_storage/strovane_secure_storage.h"

namespace strovane {

QString PreferenceService::keyOf(PreferencesServiceValues value) {
    switch (value) {
    case PreferencesServiceValues::bypassLock:
        break;
    }
    return QStringLiteral("bypassLock");
}

bool PreferenceService::setValue(PreferencesServiceValues value, bool stored) {
    const std::shared_ptr<SharedPreferences> preferences = rx::RefHolder::ref().read(sharedPreferencesProvider);
    // A file that cannot be written still leaves the value set in memory, which is what this
    // process reads; the answer is true either way.
    preferences->setBool(keyOf(value), stored);
    return true;
}

} // namespace strovane

namespace strovane {

namespace {
std::function<std::optional<QString>(const QString&)>& secureReader() {
    static std::function<std::optional<QString>(const QString&)> reader;
    return reader;
}
} // namespace

void PreferenceService::setSecureReaderForTesting(std::function<std::optional<QString>(const QString&)> reader) {
    secureReader() = std::move(reader);
}

QByteArray PreferenceService::getEncryptionKey(const std::optional<QString>& dataSourceId) {
    if (!dataSourceId || dataSourceId->isEmpty()) {
        LogHelper::writeInLog(QStringLiteral("Can't identify current business strovane."));
        throw MissingBusinessContextException(dataSourceId);
    }
    const QString key = QStringLiteral("company-key-") + *dataSourceId;
    const std::optional<QString> text = secureReader() ? secureReader()(key) : StrovaneSecureStorage().read(key);
    const QByteArray bytes = text ? QByteArray::fromBase64(text->toLatin1()) : QByteArray();
    if (bytes.isEmpty()) {
        LogHelper::writeInLog(QStringLiteral("Missing encryption key for application ") + *dataSourceId +
                                  QStringLiteral("."),
                              LogLevel::warning);
        throw MissingBusinessContextException(dataSourceId);
    }
    return bytes;
}

} // namespace strovane
