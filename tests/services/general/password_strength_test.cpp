#include "services/general/generators/password_strength_service.h"

#include <gtest/gtest.h>

using namespace strovane;
using biz::PasswordQualityEstimator;

namespace {

class FixedEstimator final : public PasswordStrengthEstimator {
public:
    explicit FixedEstimator(std::optional<PasswordStrengthResult> r) : r_(r) {}
    std::optional<PasswordStrengthResult> estimate(const QString&) const override {
        if (throws)
            throw std::runtime_error("broken");
        return r_;
    }
    bool throws = false;

private:
    std::optional<PasswordStrengthResult> r_;
};

} // namespace

TEST(PasswordStrengthTest, LevelsFromEstimatorResults) {
    struct Case {
        std::optional<int> score;
        PasswordQualityEstimator level;
    };
    const Case cases[] = {{0, PasswordQualityEstimator::veryWeak},       {1, PasswordQualityEstimator::weak},
                          {2, PasswordQualityEstimator::good},           {3, PasswordQualityEstimator::strong},
                          {4, PasswordQualityEstimator::veryStrong},     {5, PasswordQualityEstimator::none},
                          {std::nullopt, PasswordQualityEstimator::none}};
    for (const Case& c : cases) {
        std::optional<PasswordStrengthResult> r;
        if (c.score)
            r = PasswordStrengthResult{*c.score, 1, 1};
        PasswordStrengthService service(std::make_shared<FixedEstimator>(r));
        EXPECT_EQ(service.getPasswordStrength("secret"), c.level) << c.score.value_or(-1);
        EXPECT_EQ(service.getPasswordStrength(""), PasswordQualityEstimator::none);
    }
    auto broken = std::make_shared<FixedEstimator>(PasswordStrengthResult{4, 1, 1});
    broken->throws = true;
    EXPECT_EQ(PasswordStrengthService(broken).getPasswordStrength("x"), PasswordQualityEstimator::none);
}

TEST(PasswordStrengthTest, EntropyLevelsAndZxcvbnRule) {
    const std::pair<double, PasswordQualityEstimator> bits[] = {{9.99, PasswordQualityEstimator::veryWeak},
                                                                {10, PasswordQualityEstimator::weak},
                                                                {20, PasswordQualityEstimator::good},
                                                                {27, PasswordQualityEstimator::strong},
                                                                {34, PasswordQualityEstimator::veryStrong}};
    for (const auto& [b, level] : bits)
        EXPECT_EQ(PasswordStrengthService::getPasswordStrengthFromEntropyBits(b), level) << b;

    // guesses = 2^bits; 2^10 = 1024 is just past 10^3+5, so score 1; 2^9.97 is below.
    EXPECT_EQ(zxcvbnResultFromEntropyBits(9.97).score, 0);
    EXPECT_EQ(zxcvbnResultFromEntropyBits(10).score, 1);
    EXPECT_EQ(zxcvbnResultFromEntropyBits(std::log2(1e8 + 4)).score, 2);
    EXPECT_EQ(zxcvbnResultFromEntropyBits(std::log2(1e8 + 6)).score, 3);
    EXPECT_EQ(zxcvbnResultFromEntropyBits(40).score, 4);
    EXPECT_DOUBLE_EQ(zxcvbnResultFromEntropyBits(40).crackTimeSeconds, std::pow(2.0, 40) / 1e10);

    // zxcvbn-c itself: a dictionary word is weak, a long random text strong.
    const ZxcvbnEstimator real;
    EXPECT_LE(real.estimate("password")->score, 1);
    EXPECT_EQ(real.estimate("kT9#vQ2!mZ7$wL4xR8@pN")->score, 4);
}

TEST(PasswordStrengthTest, CrackTimeTexts) {
    struct Case {
        double seconds;
        const char* key;
        std::optional<qint64> number;
    };
    const Case cases[] = {
        {0.5, "lblCracksInLessThanASecond", std::nullopt},
        {59.4, "lblCracksInXSeconds", 59},
        {59.6, "lblCracksInXSeconds", 60},
        {60, "lblCracksInXMinutes", 1},
        {3600, "lblCracksInXHours", 1},
        {86400 * 3, "lblCracksInXDays", 3},
        {2678400, "lblCracksInXMonths", 1},
        {3e9, "lblCracksInXYears", 93},
        {4e9, "lblCracksInCenturies", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto text = PasswordStrengthService::crackTimeText(c.seconds);
        EXPECT_EQ(text.key, QLatin1String(c.key)) << c.seconds;
        EXPECT_EQ(text.number, c.number) << c.seconds;
    }
}

TEST(PasswordStrengthTest, Colours) {
    const WSemanticColors light = lightColors();
    const WSemanticColors dark = darkBlueColors();
    using L = PasswordQualityEstimator;
    const std::tuple<L, QRgb, QRgb> cases[] = {
        {L::forbidden, 0xFFD30909, 0xFFD30909}, {L::popularPassword, 0xFFD30909, 0xFFD30909},
        {L::weak, 0xFFFF8800, 0xFFE67C0A},      {L::good, 0xFFFAD000, 0xFFD7BF09},
        {L::perfect, 0xFF0FB800, 0xFF3FBF08},   {L::none, 0xFF999999, 0xFF73767D}};
    for (const auto& [level, l, d] : cases) {
        EXPECT_EQ(PasswordStrengthService::getPasswordStrengthColor(level, light).rgba(), l);
        EXPECT_EQ(PasswordStrengthService::getPasswordStrengthColor(level, dark).rgba(), d);
    }
}
