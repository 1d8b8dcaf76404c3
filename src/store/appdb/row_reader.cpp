#include "store/appdb/row_reader.h"

#include <QDateTime>

#include <cmath>

namespace strovane::appdb {

namespace {
bool isNumber(const QVariant& value) {
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool absent(const QVariant& value) {
    return !value.isValid() || value.isNull();
}
} // namespace

bool RowReader::has(const char* key) const {
    return !absent(row_.value(QString::fromLatin1(key)));
}

void RowReader::wrongKind(const char* key, const QVariant& value) const {
    throw AppDatabaseException(
        QStringLiteral("%1: unexpected value of kind %2 under \"%3\"")
            .arg(QString::fromLatin1(model_), QString::fromLatin1(value.typeName()), QString::fromLatin1(key)));
}

std::optional<QString> RowReader::text(const char* key) const {
    const QVariant value = row_.value(QString::fromLatin1(key));
    if (absent(value))
        return std::nullopt;
    if (value.metaType().id() != QMetaType::QString)
        wrongKind(key, value);
    return value.toString();
}

std::optional<qint64> RowReader::integer(const char* key) const {
    const QVariant value = row_.value(QString::fromLatin1(key));
    if (absent(value))
        return std::nullopt;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (!isNumber(value))
        wrongKind(key, value);
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            wrongKind(key, value);
        return qint64(std::trunc(d));
    }
    return value.toLongLong();
}

std::optional<double> RowReader::real(const char* key) const {
    const QVariant value = row_.value(QString::fromLatin1(key));
    if (absent(value))
        return std::nullopt;
    if (!isNumber(value))
        wrongKind(key, value);
    return value.toDouble();
}

std::optional<QByteArray> RowReader::bytes(const char* key) const {
    const QVariant value = row_.value(QString::fromLatin1(key));
    if (absent(value))
        return std::nullopt;
    if (value.metaType().id() != QMetaType::QByteArray)
        wrongKind(key, value);
    return value.toByteArray();
}

QVariant RowReader::textToInteger(const QVariant& value) {
    if (value.metaType().id() != QMetaType::QString)
        return value;
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    return ok ? number : qint64(0);
}

QString isoLocalNow() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("000");
}

} // namespace strovane::appdb
