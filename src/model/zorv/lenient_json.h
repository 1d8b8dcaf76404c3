#pragma once

// Single values of the hand-written server readers that work on decoded JSON objects (records whose lists are read
// leniently). Single values keep the strict rules: a value of the wrong JSON type throws cm::ReadError, numbers are
// cut toward zero, absent and null give none.

#include "model/connection/read_error.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace strovane::zorv::lenient {

[[noreturn]] void throwTypeError(const QJsonValue& value, const char* expected, const QString& key);

std::optional<QString> optionalText(const QJsonObject& json, const QString& key);
std::optional<qint64> optionalInt(const QJsonObject& json, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& json, const QString& key);
// The number when the JSON text held an integer (not 2.0, not a fraction, within 64 bits); none otherwise.
std::optional<qint64> exactInteger(const QJsonValue& value);

} // namespace strovane::zorv::lenient
