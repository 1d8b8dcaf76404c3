#pragma once

#include "core/theme/semantic_colors.h"
#include "model/business/generated/enums/password_quality_estimator.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

namespace strovane {

// What the service uses of one estimate: the score 0-4 and the crack time in seconds of an
// offline fast-hashing attack at 10^10 guesses per second.
struct PasswordStrengthResult {
    int score = 0;
    double crackTimeSeconds = 0;
    double guesses = 0;
};

// A password-strength estimator; tests inject results.
class PasswordStrengthEstimator {
public:
    virtual ~PasswordStrengthEstimator() = default;
    virtual std::optional<PasswordStrengthResult> estimate(const QString& password) const = 0;
};

// zxcvbn-c with its built-in dictionaries. It gives entropy bits only; guesses, score and crack time
// follow from them by zxcvbnResultFromEntropyBits.
class ZxcvbnEstimator final : public PasswordStrengthEstimator {
public:
    std::optional<PasswordStrengthResult> estimate(const QString& password) const override;
};

// The one rule from zxcvbn-c's entropy to zxcvbn's result: guesses = 2^bits; score by zxcvbn's
// thresholds (guesses below 10^3+5, 10^6+5, 10^8+5, 10^10+5 give 0, 1, 2, 3, else 4); crack time =
// guesses / 10^10 seconds.
PasswordStrengthResult zxcvbnResultFromEntropyBits(double bits);

class PasswordStrengthService {
public:
    explicit PasswordStrengthService(
        std::shared_ptr<const PasswordStrengthEstimator> estimator = std::make_shared<ZxcvbnEstimator>());

    std::optional<PasswordStrengthResult> getPasswordStrengthResult(const QString& password) const;
    biz::PasswordQualityEstimator getPasswordStrength(const QString& password) const;
    static biz::PasswordQualityEstimator getPasswordStrengthFromResult(const std::optional<PasswordStrengthResult>& r);
    static biz::PasswordQualityEstimator getPasswordStrengthFromEntropyBits(double bits);

    // The translation key and the number for its placeholder (absent for the keys without one).
    struct CrackTimeText {
        QString key;
        std::optional<qint64> number;
    };
    static CrackTimeText crackTimeText(double seconds);
    // The localised crack-time text of a result.
    static QString getCrackTimeDisplay(const PasswordStrengthResult& result);
    static QColor getPasswordStrengthColor(biz::PasswordQualityEstimator level, const WSemanticColors& theme);

private:
    std::shared_ptr<const PasswordStrengthEstimator> estimator_;
};

} // namespace strovane
