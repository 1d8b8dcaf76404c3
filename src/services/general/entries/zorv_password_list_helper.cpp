#include "services/general/entries/zorv_password_list_helper.h"

#include "model/connection/generated/password_list_custom_value.h"
#include "model/connection/generated/password_list_item.h"
#include "model/connection/generated/recovery_code_item.h"
#include "services/general/dates/date_helper.h"

namespace strovane {

namespace {

// `plain` takes a non-empty `safe`; `safe` is cleared either way.
template <class R, class Get, class Set> void move(R& record, Get safeGet, Set safeSet, Set plainSet) {
    const std::optional<QString> safe = (record.*safeGet)();
    if (safe && !safe->isEmpty())
        (record.*plainSet)(safe);
    (record.*safeSet)(std::nullopt);
}

bool masked(const std::optional<QString>& value) {
    return value == QLatin1String(ZorvPasswordListHelper::kMask);
}

} // namespace

void ZorvPasswordListHelper::moveResolvedSecretsToPlainFields(cm::RecordList* items) {
    if (!items)
        return;
    for (size_t i = 0; i < items->size(); ++i) {
        cm::PasswordListItem* item = items->at<cm::PasswordListItem>(i);
        if (!item)
            continue;
        move(*item, &cm::PasswordListItem::safePassword, &cm::PasswordListItem::setSafePassword,
             &cm::PasswordListItem::setPassword);
        move(*item, &cm::PasswordListItem::safeOTPKey, &cm::PasswordListItem::setSafeOTPKey,
             &cm::PasswordListItem::setOtpKey);
        if (cm::RecordList* codes = item->otpRecoveryCodes()) {
            for (size_t c = 0; c < codes->size(); ++c) {
                if (cm::RecoveryCodeItem* code = codes->at<cm::RecoveryCodeItem>(c))
                    move(*code, &cm::RecoveryCodeItem::safeCode, &cm::RecoveryCodeItem::setSafeCode,
                         &cm::RecoveryCodeItem::setCode);
            }
        }
        if (cm::RecordList* values = item->customProperties()) {
            for (size_t v = 0; v < values->size(); ++v) {
                if (cm::PasswordListCustomValue* value = values->at<cm::PasswordListCustomValue>(v))
                    move(*value, &cm::PasswordListCustomValue::safeValue, &cm::PasswordListCustomValue::setSafeValue,
                         &cm::PasswordListCustomValue::setValue);
            }
        }
    }
}

bool ZorvPasswordListHelper::hasMaskedSecrets(const cm::RecordList* items) {
    if (!items)
        return false;
    for (size_t i = 0; i < items->size(); ++i) {
        const cm::PasswordListItem* item = items->at<cm::PasswordListItem>(i);
        if (!item)
            continue;
        if (masked(item->password()) || masked(item->safePassword()) || masked(item->otpKey()) ||
            masked(item->safeOTPKey()))
            return true;
        if (const cm::RecordList* codes = item->otpRecoveryCodes()) {
            for (size_t c = 0; c < codes->size(); ++c) {
                const cm::RecoveryCodeItem* code = codes->at<cm::RecoveryCodeItem>(c);
                if (code && (masked(code->code()) || masked(code->safeCode())))
                    return true;
            }
        }
        if (const cm::RecordList* values = item->customProperties()) {
            for (size_t v = 0; v < values->size(); ++v) {
                const cm::PasswordListCustomValue* value = values->at<cm::PasswordListCustomValue>(v);
                if (value && (masked(value->value()) || masked(value->safeValue())))
                    return true;
            }
        }
    }
    return false;
}

std::optional<QDateTime> ZorvPasswordListHelper::expirationFromString(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = DateHelper::parseIso8601(*text);
    if (!parsed)
        return std::nullopt;
    return parsed->toLocalTime();
}

QString ZorvPasswordListHelper::expirationToString(const QDateTime& date) {
    const QDateTime midnight(date.date(), QTime(0, 0), Qt::LocalTime);
    return DateHelper::format(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"), midnight).value_or(QString());
}

} // namespace strovane
