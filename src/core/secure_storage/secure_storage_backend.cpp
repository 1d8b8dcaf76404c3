#include "core/secure_storage/secure_storage_backend.h"

#include "core/paths/app_paths.h"

#include <QFileInfo>
#include <QLockFile>

#include <mutex>
#include <stdexcept>

namespace strovane {

namespace {

std::recursive_mutex& storageMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// One load-modify-save at a time: across the threads of this process (the mutex) and across the
// program's processes, such as the quick-access window (a lock file beside the store).
class StoreLock {
public:
    explicit StoreLock(const QString& storePath) : guard_(storageMutex()), file_(storePath + QStringLiteral(".lock")) {
        if (!AppPaths::ensureDirectory(QFileInfo(storePath).absolutePath()) || !file_.tryLock(15000)) {
            throw std::runtime_error("The secure storage is in use by another process");
        }
    }

private:
    std::lock_guard<std::recursive_mutex> guard_;
    QLockFile file_;
};

} // namespace

SecureStorageBackend::SecureStorageBackend()
    : SecureStorageBackend(std::make_shared<ProtectedJsonFileMapStorage>(), std::make_shared<NullLegacySecureStore>()) {
}

SecureStorageBackend::SecureStorageBackend(std::shared_ptr<ProtectedJsonFileMapStorage> file,
                                           std::shared_ptr<LegacySecureStore> legacy)
    : file_(std::move(file)), legacy_(std::move(legacy)) {}

bool SecureStorageBackend::backwardCompatible(const SecureStorageOptions& options) {
    return options.value(QStringLiteral("useBackwardCompatibility")) != QStringLiteral("false");
}

bool SecureStorageBackend::containsKey(const QString& key, const SecureStorageOptions& options) {
    StoreLock lock(file_->filePath());
    if (file_->load().contains(key)) {
        return true;
    }
    return backwardCompatible(options) && legacy_->containsKey(key, options);
}

std::optional<QString> SecureStorageBackend::read(const QString& key, const SecureStorageOptions& options) {
    StoreLock lock(file_->filePath());
    SecureStringMap map = file_->load();
    std::optional<QString> value;
    if (auto it = map.constFind(key); it != map.constEnd()) {
        value = *it;
    }
    if (backwardCompatible(options)) {
        if (!value) {
            if (auto migrated = legacy_->read(key, options)) {
                map.insert(key, *migrated);
                file_->save(map);
                value = migrated;
            }
        }
        legacy_->remove(key, options);
    }
    return value;
}

void SecureStorageBackend::write(const QString& key, const QString& value, const SecureStorageOptions& options) {
    StoreLock lock(file_->filePath());
    SecureStringMap map = file_->load();
    map.insert(key, value);
    file_->save(map);
    if (backwardCompatible(options)) {
        legacy_->remove(key, options);
    }
}

void SecureStorageBackend::remove(const QString& key, const SecureStorageOptions& options) {
    StoreLock lock(file_->filePath());
    SecureStringMap map = file_->load();
    if (map.remove(key) > 0) {
        file_->save(map);
    }
    if (backwardCompatible(options)) {
        legacy_->remove(key, options);
    }
}

} // namespace strovane
