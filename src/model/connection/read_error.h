#pragma once

#include <QString>

#include <exception>
#include <string>

namespace strovane::cm {

// The one failure of every connection-model reader. The first bad value ends the whole read;
// no partly filled record is handed out.
class ReadError : public std::exception {
public:
    enum class Kind {
        Type,     // wrong JSON type for the field (or malformed JSON text)
        Argument, // enumeration value that matches no code
        Format,   // date-time text that is not valid, or out of range
    };

    ReadError(Kind kind, QString message, QString key = {})
        : m_kind(kind), m_message(std::move(message)), m_key(std::move(key)), m_what(m_message.toStdString()) {}

    Kind kind() const { return m_kind; }
    // The message as callers show or compare it (for an enumeration: "`9` is not one of ...").
    const QString& message() const { return m_message; }
    // The key whose value failed, innermost first when a nested record failed ("" for top-level faults).
    const QString& key() const { return m_key; }
    const char* what() const noexcept override { return m_what.c_str(); }

    ReadError withOuterKey(const QString& outer) const {
        ReadError e = *this;
        e.m_key = m_key.isEmpty() ? outer : outer + QLatin1Char('.') + m_key;
        return e;
    }

private:
    Kind m_kind;
    QString m_message;
    QString m_key;
    std::string m_what;
};

} // namespace strovane::cm
