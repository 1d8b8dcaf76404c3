// Small helpers of the connection-model tests: a compact JSON text split into its top-level
// members, each value kept as its exact text, so key order and number forms can be compared.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

namespace strovane::cm::testjson {

// Removes the blanks between tokens; strings stay as written.
inline QByteArray compact(QByteArrayView text) {
    QByteArray out;
    bool inString = false;
    bool escape = false;
    for (const char c : text) {
        if (inString) {
            out.append(c);
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            out.append(c);
    }
    return out;
}

// The top-level members of one JSON object (or the elements of an array, with empty keys).
inline QList<std::pair<QByteArray, QByteArray>> members(const QByteArray& json) {
    QList<std::pair<QByteArray, QByteArray>> out;
    const QByteArray text = compact(json);
    int depth = 0;
    bool inString = false;
    bool escape = false;
    qsizetype keyStart = -1;
    qsizetype valueStart = -1;
    QByteArray key;
    auto finish = [&](qsizetype end) {
        if (valueStart >= 0)
            out.append({key, text.mid(valueStart, end - valueStart)});
        valueStart = -1;
        key.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"') {
                inString = false;
                if (depth == 1 && keyStart >= 0 && i + 1 < text.size() && text[i + 1] == ':') {
                    key = text.mid(keyStart + 1, i - keyStart - 1);
                    keyStart = -1;
                    valueStart = i + 2;
                }
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            if (depth == 1 && valueStart < 0)
                keyStart = i;
            continue;
        }
        if (c == '{' || c == '[') {
            if (depth == 0 && c == '[')
                valueStart = i + 1;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
            if (depth == 0)
                finish(i);
        } else if (c == ',' && depth == 1) {
            finish(i);
            if (text[0] == '[')
                valueStart = i + 1;
        }
    }
    return out;
}

inline QByteArray valueOf(const QByteArray& json, const QByteArray& key) {
    for (const auto& [k, v] : members(json))
        if (k == key)
            return v;
    return {};
}

inline QStringList keysOf(const QByteArray& json) {
    QStringList keys;
    for (const auto& m : members(json))
        keys.append(QString::fromUtf8(m.first));
    return keys;
}

inline QByteArray readFixture(const char* name) {
    QFile f(QStringLiteral(STROVANE_TEST_DATA_DIR "/connection_model/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return f.readAll();
}

// Reports the first member of two objects that differs, rather than two long texts.
inline void expectSameMembers(const QByteArray& key, const QByteArray& expected, const QByteArray& actual) {
    if (expected == actual)
        return;
    const auto a = members(expected);
    const auto b = members(actual);
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) {
            ADD_FAILURE() << key.toStdString() << " at " << i << ": " << a[i].first.toStdString() << "="
                          << a[i].second.toStdString() << " came back as " << b[i].first.toStdString() << "="
                          << b[i].second.toStdString();
            return;
        }
    EXPECT_EQ(a.size(), b.size()) << key.toStdString();
}

} // namespace strovane::cm::testjson
