#include "core/prefs/shared_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

namespace strovane {
namespace {

// On disk each key maps to a one-member object naming its type: {"windowWidth": {"double": 1200}}.
constexpr QLatin1StringView kString{"string"};
constexpr QLatin1StringView kInt{"int"};
constexpr QLatin1StringView kDouble{"double"};
constexpr QLatin1StringView kBool{"bool"};
constexpr QLatin1StringView kStringList{"stringList"};

QJsonObject encode(const PreferenceValue& value) {
    QJsonObject o;
    std::visit(
        [&o](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>)
                o.insert(kString, v);
            else if constexpr (std::is_same_v<T, qint64>)
                o.insert(kInt, v);
            else if constexpr (std::is_same_v<T, double>)
                o.insert(kDouble, v);
            else if constexpr (std::is_same_v<T, bool>)
                o.insert(kBool, v);
            else
                o.insert(kStringList, QJsonArray::fromStringList(v));
        },
        value);
    return o;
}

std::optional<PreferenceValue> decode(const QJsonValue& entry) {
    if (!entry.isObject() || entry.toObject().size() != 1)
        return std::nullopt;
    const QJsonObject o = entry.toObject();
    const QString type = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (type == kString && v.isString())
        return PreferenceValue(v.toString());
    if (type == kInt && v.isDouble())
        return PreferenceValue(v.toInteger());
    if (type == kDouble && v.isDouble())
        return PreferenceValue(v.toDouble());
    if (type == kBool && v.isBool())
        return PreferenceValue(v.toBool());
    if (type == kStringList && v.isArray()) {
        QStringList list;
        for (const QJsonValue& item : v.toArray()) {
            if (!item.isString())
                return std::nullopt;
            list.append(item.toString());
        }
        return PreferenceValue(list);
    }
    return std::nullopt;
}

template <class T> std::optional<T> typed(const QHash<QString, PreferenceValue>& values, const QString& key) {
    const auto it = values.constFind(key);
    if (it == values.cend())
        return std::nullopt;
    if (const T* v = std::get_if<T>(&*it))
        return *v;
    return std::nullopt;
}

} // namespace

SharedPreferences::SharedPreferences(QString filePath) : filePath_(std::move(filePath)) {
    if (readFile(values_) == ReadResult::Corrupt) {
        const QString aside = filePath_ + QStringLiteral(".corrupt");
        QFile::remove(aside);
        const bool moved = QFile::rename(filePath_, aside);
        corruptFileNote_ = moved ? QStringLiteral("The preferences file %1 could not be read; it was kept as %2 and "
                                                  "the program started with default settings.")
                                       .arg(filePath_, aside)
                                 : QStringLiteral("The preferences file %1 could not be read and could not be moved "
                                                  "aside; the program started with default settings.")
                                       .arg(filePath_);
        values_.clear();
    }
}

SharedPreferences::ReadResult SharedPreferences::readFile(Values& out) const {
    QFile file(filePath_);
    if (!file.exists())
        return ReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Corrupt;
    const QByteArray bytes = file.readAll();
    if (bytes.trimmed().isEmpty())
        return ReadResult::Missing;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return ReadResult::Corrupt;
    Values values;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        // One damaged entry costs that key only.
        if (auto value = decode(it.value()))
            values.insert(it.key(), *value);
    }
    out = std::move(values);
    return ReadResult::Ok;
}

bool SharedPreferences::writeFile(const Values& values) const {
    QJsonObject root;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        root.insert(it.key(), encode(it.value()));
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

template <class Change> bool SharedPreferences::mutate(Change&& change) {
    change(values_);
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    QLockFile lock(filePath_ + QStringLiteral(".lock"));
    lock.setStaleLockTime(5000);
    const bool locked = lock.tryLock(2000);
    // Merge with what another window may have written since we last read. A file that has
    // become unreadable meanwhile is replaced by our own values rather than kept half-read.
    Values onDisk = values_;
    if (locked && readFile(onDisk) == ReadResult::Ok) {
        change(onDisk);
        values_ = onDisk;
    }
    return writeFile(values_);
}

bool SharedPreferences::set(const QString& key, const PreferenceValue& value) {
    return mutate([&](Values& v) { v.insert(key, value); });
}

bool SharedPreferences::remove(const QString& key) {
    return mutate([&](Values& v) { v.remove(key); });
}

bool SharedPreferences::clear() {
    return mutate([](Values& v) { v.clear(); });
}

void SharedPreferences::reload() {
    Values fresh;
    const ReadResult result = readFile(fresh);
    if (result == ReadResult::Ok)
        values_ = std::move(fresh);
    else if (result == ReadResult::Missing)
        values_.clear();
    // A corrupt file on reload keeps what we hold; the next write replaces it.
}

std::optional<QString> SharedPreferences::getString(const QString& key) const {
    return typed<QString>(values_, key);
}
std::optional<qint64> SharedPreferences::getInt(const QString& key) const {
    return typed<qint64>(values_, key);
}
std::optional<bool> SharedPreferences::getBool(const QString& key) const {
    return typed<bool>(values_, key);
}
std::optional<QStringList> SharedPreferences::getStringList(const QString& key) const {
    return typed<QStringList>(values_, key);
}

std::optional<double> SharedPreferences::getDouble(const QString& key) const {
    if (auto d = typed<double>(values_, key))
        return d;
    if (auto i = typed<qint64>(values_, key))
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<PreferenceValue> SharedPreferences::get(const QString& key) const {
    const auto it = values_.constFind(key);
    if (it == values_.cend())
        return std::nullopt;
    return *it;
}

QStringList SharedPreferences::getKeys() const {
    return values_.keys();
}

} // namespace strovane
