#include "model/zorv/lenient_json.h"

#include <cmath>

namespace strovane::zorv::lenient {

namespace {
const char* typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return "String";
    case QJsonValue::Bool:
        return "bool";
    case QJsonValue::Double:
        return "num";
    case QJsonValue::Array:
        return "List<dynamic>";
    case QJsonValue::Object:
        return "_Map<String, dynamic>";
    default:
        return "Null";
    }
}

// 2^63: the first double past the 64-bit range.
constexpr double kInt64Limit = 9223372036854775808.0;
} // namespace

void throwTypeError(const QJsonValue& value, const char* expected, const QString& key) {
    throw cm::ReadError(cm::ReadError::Kind::Type,
                        QStringLiteral("type '%1' is not a subtype of type '%2?'")
                            .arg(QLatin1String(typeName(value)), QLatin1String(expected)),
                        key);
}

std::optional<QString> optionalText(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throwTypeError(v, "String", key);
    return v.toString();
}

std::optional<qint64> optionalInt(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throwTypeError(v, "num", key);
    const QVariant raw = v.toVariant();
    if (raw.typeId() == QMetaType::LongLong)
        return raw.toLongLong();
    const double d = std::trunc(v.toDouble());
    // Out of range (or not finite) would be undefined behaviour to convert: fail the read instead.
    if (!std::isfinite(d) || d >= kInt64Limit || d < -kInt64Limit)
        throw cm::ReadError(cm::ReadError::Kind::Type, QStringLiteral("Number out of range"), key);
    return static_cast<qint64>(d);
}

std::optional<bool> optionalBool(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throwTypeError(v, "bool", key);
    return v.toBool();
}

std::optional<qint64> exactInteger(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // Only a number the parser kept as an integer: one written with a fraction (2.0) is not one.
    const QVariant raw = value.toVariant();
    if (raw.typeId() == QMetaType::LongLong)
        return raw.toLongLong();
    return std::nullopt;
}

} // namespace strovane::zorv::lenient
