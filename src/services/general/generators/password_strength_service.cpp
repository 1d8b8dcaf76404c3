#include "services/general/generators/password_strength_service.h"

#include "core/i18n/translate.h"

#include <zxcvbn.h>

#include <QDebug>

#include <cmath>

namespace strovane {

using biz::PasswordQualityEstimator;

PasswordStrengthResult zxcvbnResultFromEntropyBits(double bits) {
    PasswordStrengthResult r;
    r.guesses = std::pow(2.0, bits);
    if (r.guesses < 1e3 + 5)
        r.score = 0;
    else if (r.guesses < 1e6 + 5)
        r.score = 1;
    else if (r.guesses < 1e8 + 5)
        r.score = 2;
    else if (r.guesses < 1e10 + 5)
        r.score = 3;
    else
        r.score = 4;
    r.crackTimeSeconds = r.guesses / 1e10;
    return r;
}

std::optional<PasswordStrengthResult> ZxcvbnEstimator::estimate(const QString& password) const {
    const QByteArray utf8 = password.toUtf8();
    // zxcvbn-c reads a C string: a password with a NUL inside would be cut short there.
    if (utf8.contains('\0'))
        return std::nullopt;
    const double bits = ZxcvbnMatch(utf8.constData(), nullptr, nullptr);
    if (!std::isfinite(bits) || bits < 0)
        return std::nullopt;
    return zxcvbnResultFromEntropyBits(bits);
}

PasswordStrengthService::PasswordStrengthService(std::shared_ptr<const PasswordStrengthEstimator> estimator)
    : estimator_(std::move(estimator)) {}

std::optional<PasswordStrengthResult>
PasswordStrengthService::getPasswordStrengthResult(const QString& password) const {
    if (password.isEmpty() || !estimator_)
        return std::nullopt;
    try {
        return estimator_->estimate(password);
    } catch (const std::exception& e) {
        // To the developer console only: the log file never sees anything about a password.
        qDebug() << "Password strength estimate failed:" << e.what();
        return std::nullopt;
    }
}

PasswordQualityEstimator PasswordStrengthService::getPasswordStrength(const QString& password) const {
    return getPasswordStrengthFromResult(getPasswordStrengthResult(password));
}

PasswordQualityEstimator
PasswordStrengthService::getPasswordStrengthFromResult(const std::optional<PasswordStrengthResult>& r) {
    if (!r)
        return PasswordQualityEstimator::none;
    switch (r->score) {
    case 0:
        return PasswordQualityEstimator::veryWeak;
    case 1:
        return PasswordQualityEstimator::weak;
    case 2:
        return PasswordQualityEstimator::good;
    case 3:
        return PasswordQualityEstimator::strong;
    case 4:
        return PasswordQualityEstimator::veryStrong;
    default:
        return PasswordQualityEstimator::none;
    }
}

PasswordQualityEstimator PasswordStrengthService::getPasswordStrengthFromEntropyBits(double bits) {
    if (bits < 10)
        return PasswordQualityEstimator::veryWeak;
    if (bits < 20)
        return PasswordQualityEstimator::weak;
    if (bits < 27)
        return PasswordQualityEstimator::good;
    if (bits < 34)
        return PasswordQualityEstimator::strong;
    return PasswordQualityEstimator::veryStrong;
}

PasswordStrengthService::CrackTimeText PasswordStrengthService::crackTimeText(double t) {
    struct Row {
        double below;
        const char* key;
        double unit;
    };
    static constexpr Row rows[] = {
        {60, "lblCracksInXSeconds", 1},
        {3600, "lblCracksInXMinutes", 60},
        {86400, "lblCracksInXHours", 3600},
        {2678400, "lblCracksInXDays", 86400},
        {32140800, "lblCracksInXMonths", 2678400},
        {3214080000.0, "lblCracksInXYears", 32140800},
    };
    if (!(t >= 1))
        return {QStringLiteral("lblCracksInLessThanASecond"), std::nullopt};
    for (const Row& row : rows) {
        if (t < row.below)
            return {QString::fromLatin1(row.key), static_cast<qint64>(std::round(t / row.unit))};
    }
    return {QStringLiteral("lblCracksInCenturies"), std::nullopt};
}

QString PasswordStrengthService::getCrackTimeDisplay(const PasswordStrengthResult& result) {
    const CrackTimeText text = crackTimeText(result.crackTimeSeconds);
    if (!text.number)
        return Translate(text.key);
    return Translate(text.key, QString::number(*text.number));
}

QColor PasswordStrengthService::getPasswordStrengthColor(PasswordQualityEstimator level, const WSemanticColors& theme) {
    switch (level) {
    case PasswordQualityEstimator::forbidden:
    case PasswordQualityEstimator::veryWeak:
    case PasswordQualityEstimator::popularPassword:
        return QColor(0xD3, 0x09, 0x09);
    case PasswordQualityEstimator::weak:
        return theme.accentWarning400;
    case PasswordQualityEstimator::good:
        return theme.accentCaution400;
    case PasswordQualityEstimator::strong:
    case PasswordQualityEstimator::veryStrong:
    case PasswordQualityEstimator::perfect:
        return theme.accentSuccess400;
    case PasswordQualityEstimator::none:
        break;
    }
    return theme.textTertiary;
}

} // namespace strovane
