#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace strovane {

// A typed preference value. Integers and reals stay apart, so that "windowWidth" (a real)
// and "treeviewSize" (an integer) read back as what they were written as.
using PreferenceValue = std::variant<QString, qint64, double, bool, QStringList>;

// The preferences store: string, integer, real, boolean and string-list values by key, held in
// memory and kept in one JSON file in the application-support directory.
//
// Readers see a write at once (the in-memory value changes before the file does). Every write
// re-reads the file under a lock file and applies only its own change, so two windows of the
// program (separate processes) do not overwrite each other's keys; reload() picks up the other
// window's writes. The file is replaced atomically, so a crash never leaves half a file.
class SharedPreferences {
public:
    static constexpr const char* fileName = "shared_preferences.json";

    // Opens the store at `filePath`. A file that cannot be parsed is moved aside to
    // "<file>.corrupt" and the store starts empty; corruptFileNote() then says what happened
    // so start-up can log it once the log is open.
    explicit SharedPreferences(QString filePath);

    const QString& filePath() const { return filePath_; }

    std::optional<QString> getString(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    // An integer value reads as a real too; a real never reads as an integer.
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    std::optional<PreferenceValue> get(const QString& key) const;

    bool containsKey(const QString& key) const { return values_.contains(key); }
    QStringList getKeys() const;

    // Each returns false when the file could not be written; the in-memory value is set anyway.
    bool setString(const QString& key, const QString& value) { return set(key, value); }
    bool setInt(const QString& key, qint64 value) { return set(key, value); }
    bool setDouble(const QString& key, double value) { return set(key, value); }
    bool setBool(const QString& key, bool value) { return set(key, value); }
    bool setStringList(const QString& key, const QStringList& value) { return set(key, value); }
    bool set(const QString& key, const PreferenceValue& value);
    bool remove(const QString& key);
    bool clear();

    // Re-reads the file, replacing the in-memory values (another window may have written).
    void reload();

    const QString& corruptFileNote() const { return corruptFileNote_; }

private:
    using Values = QHash<QString, PreferenceValue>;
    enum class ReadResult { Ok, Missing, Corrupt };

    ReadResult readFile(Values& out) const;
    bool writeFile(const Values& values) const;
    // Applies `change` to the file's current content under the lock, then to memory.
    template <class Change> bool mutate(Change&& change);

    QString filePath_;
    Values values_;
    QString corruptFileNote_;
};

} // namespace strovane
