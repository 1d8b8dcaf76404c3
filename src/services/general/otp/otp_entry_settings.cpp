#include "services/general/otp/otp_entry_settings.h"

#include "model/connection/generated/all_records.h"
#include "services/general/otp/otp_utils.h"

namespace strovane {

using biz::DecryptedEntry;

namespace {

const cm::CredentialsConnection* credentialsOf(const DecryptedEntry& e) {
    return e.connection ? e.connection->credentials() : nullptr;
}

const cm::ConnectionOTP* otpOf(const DecryptedEntry& e) {
    return e.connection ? e.connection->otp() : nullptr;
}

bool isCredential(const DecryptedEntry& e) {
    return e.connectionType() == cm::ConnectionType::Credential;
}

// The password-list row at `index`; null when there is none.
const cm::PasswordListItem* rowOf(const DecryptedEntry& e, int index) {
    const cm::CredentialsConnection* c = credentialsOf(e);
    const cm::RecordList* list = c ? c->passwordList() : nullptr;
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size() || !(*list)[index])
        return nullptr;
    return list->at<cm::PasswordListItem>(index);
}

std::optional<cm::OTPCodeSize> codeSizeWithoutIndex(const DecryptedEntry& e) {
    if (const cm::ConnectionOTP* o = otpOf(e); o && o->codeSize())
        return o->codeSize();
    const cm::CredentialsConnection* c = credentialsOf(e);
    return c ? c->otpCodeSize() : std::nullopt;
}

std::optional<cm::OTPHashAlgorithm> algorithmWithoutIndex(const DecryptedEntry& e) {
    if (const cm::ConnectionOTP* o = otpOf(e); o && o->hashAlgorithm())
        return o->hashAlgorithm();
    const cm::CredentialsConnection* c = credentialsOf(e);
    return c ? c->otpHashAlgorithm() : std::nullopt;
}

} // namespace

std::optional<QString> OTPEntrySettings::getKey(const DecryptedEntry& e, std::optional<int> index) {
    if (index) {
        const cm::PasswordListItem* row = rowOf(e, *index);
        return row ? row->safeOTPKey() : std::nullopt;
    }
    if (isCredential(e)) {
        const cm::CredentialsConnection* c = credentialsOf(e);
        return c ? c->safeOTPKey() : std::nullopt;
    }
    const cm::ConnectionOTP* o = otpOf(e);
    if (!o)
        return std::nullopt;
    const std::optional<QString> safe = o->safeKey();
    return safe && !safe->isEmpty() ? safe : o->key();
}

std::optional<QString> OTPEntrySettings::getIssuer(const DecryptedEntry& e, std::optional<int> index) {
    if (index) {
        const cm::PasswordListItem* row = rowOf(e, *index);
        return row ? row->otpqrCodeApplicationName() : std::nullopt;
    }
    if (isCredential(e)) {
        const cm::CredentialsConnection* c = credentialsOf(e);
        return c ? c->otpqrCodeApplicationName() : std::nullopt;
    }
    const cm::ConnectionOTP* o = otpOf(e);
    return o ? o->qrCodeApplicationName() : std::nullopt;
}

std::optional<QString> OTPEntrySettings::getAccount(const DecryptedEntry& e, std::optional<int> index) {
    if (index) {
        const cm::PasswordListItem* row = rowOf(e, *index);
        return row ? row->otpqrCodeAccountName() : std::nullopt;
    }
    if (isCredential(e)) {
        const cm::CredentialsConnection* c = credentialsOf(e);
        return c ? c->otpqrCodeAccountName() : std::nullopt;
    }
    const cm::ConnectionOTP* o = otpOf(e);
    return o ? o->qrCodeAccountName() : std::nullopt;
}

qint64 OTPEntrySettings::getTimeStep(const DecryptedEntry& e, std::optional<int> index) {
    std::optional<qint64> step;
    if (index) {
        const cm::PasswordListItem* row = rowOf(e, *index);
        step = row ? row->otpTimeStep() : std::nullopt;
    } else if (isCredential(e)) {
        const cm::CredentialsConnection* c = credentialsOf(e);
        step = c ? c->otpTimeStep() : std::nullopt;
    } else if (const cm::ConnectionOTP* o = otpOf(e)) {
        step = o->timeStep();
    }
    return step.value_or(30);
}

QString OTPEntrySettings::getDigits(const DecryptedEntry& e, std::optional<int> index) {
    std::optional<cm::OTPCodeSize> size;
    if (index) {
        if (const cm::PasswordListItem* row = rowOf(e, *index))
            size = row->otpCodeSize();
    }
    if (!size)
        size = codeSizeWithoutIndex(e);
    return size == cm::OTPCodeSize::Eight ? QStringLiteral("8") : QStringLiteral("6");
}

QString OTPEntrySettings::getAlgorithm(const DecryptedEntry& e, std::optional<int> index) {
    std::optional<cm::OTPHashAlgorithm> algorithm;
    if (index) {
        if (const cm::PasswordListItem* row = rowOf(e, *index))
            algorithm = row->otpHashAlgorithm();
    }
    if (!algorithm)
        algorithm = algorithmWithoutIndex(e);
    if (algorithm == cm::OTPHashAlgorithm::SHA512)
        return QStringLiteral("SHA512");
    if (algorithm == cm::OTPHashAlgorithm::SHA256)
        return QStringLiteral("SHA256");
    return QStringLiteral("SHA1");
}

std::optional<QString> OTPEntrySettings::generateOtpCode(DecryptedEntry* entry, const QString& secret) {
    if (!entry || secret.trimmed().isEmpty())
        return std::nullopt;
    entry->isPasswordPromptViewed = true;
    return OTPUtils::generateTotp(getAccount(*entry), secret, getAlgorithm(*entry), getDigits(*entry),
                                  QString::number(getTimeStep(*entry)), getIssuer(*entry));
}

} // namespace strovane
