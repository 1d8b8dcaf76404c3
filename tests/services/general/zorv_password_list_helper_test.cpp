#include "services/general/entries/zorv_password_list_helper.h"

#include "model/connection/generated/password_list_custom_value.h"
#include "model/connection/generated/password_list_item.h"
#include "model/connection/generated/recovery_code_item.h"

#include <gtest/gtest.h>

using namespace strovane;

namespace {

const QString kMask = QString::fromLatin1(ZorvPasswordListHelper::kMask);

cm::RecordList oneItem(const cm::PasswordListItem& item) {
    cm::RecordList list;
    list.append(item);
    list.appendNull();
    return list;
}

TEST(ZorvPasswordListHelperTest, ResolvedSecretsMoveToThePlainFields) {
    cm::PasswordListItem item;
    item.setPassword(QStringLiteral("kept"));
    item.setSafePassword(QString());
    item.setSafeOTPKey(kMask);
    cm::RecoveryCodeItem code;
    code.setSafeCode(QStringLiteral("c1"));
    cm::RecordList codes;
    codes.append(code);
    codes.appendNull();
    item.setOtpRecoveryCodes(std::move(codes));
    cm::PasswordListCustomValue value;
    value.setValue(QStringLiteral("old"));
    value.setSafeValue(QStringLiteral("new"));
    cm::RecordList values;
    values.append(value);
    item.setCustomProperties(std::move(values));

    cm::RecordList list = oneItem(item);
    ZorvPasswordListHelper::moveResolvedSecretsToPlainFields(&list);
    ZorvPasswordListHelper::moveResolvedSecretsToPlainFields(nullptr);
    const cm::PasswordListItem* moved = list.at<cm::PasswordListItem>(0);
    EXPECT_EQ(moved->password(), QStringLiteral("kept"));
    EXPECT_FALSE(moved->safePassword());
    EXPECT_EQ(moved->otpKey(), kMask); // the move does not look at the mask
    EXPECT_FALSE(moved->safeOTPKey());
    EXPECT_EQ(moved->otpRecoveryCodes()->at<cm::RecoveryCodeItem>(0)->code(), QStringLiteral("c1"));
    EXPECT_FALSE(moved->otpRecoveryCodes()->at<cm::RecoveryCodeItem>(0)->safeCode());
    EXPECT_EQ(moved->customProperties()->at<cm::PasswordListCustomValue>(0)->value(), QStringLiteral("new"));
    EXPECT_FALSE(moved->customProperties()->at<cm::PasswordListCustomValue>(0)->safeValue());
}

TEST(ZorvPasswordListHelperTest, MaskAnywhereMeansMaskedSecrets) {
    cm::PasswordListItem clean;
    clean.setPassword(QStringLiteral("p"));
    cm::RecordList cleanList = oneItem(clean);
    EXPECT_FALSE(ZorvPasswordListHelper::hasMaskedSecrets(&cleanList));
    cm::RecordList empty;
    EXPECT_FALSE(ZorvPasswordListHelper::hasMaskedSecrets(&empty));

    cm::PasswordListItem inCode = clean;
    cm::RecoveryCodeItem code;
    code.setSafeCode(kMask);
    cm::RecordList codes;
    codes.append(code);
    inCode.setOtpRecoveryCodes(std::move(codes));
    cm::RecordList codeList = oneItem(inCode);
    EXPECT_TRUE(ZorvPasswordListHelper::hasMaskedSecrets(&codeList));

    cm::PasswordListItem inValue = clean;
    cm::PasswordListCustomValue value;
    value.setValue(kMask);
    cm::RecordList values;
    values.append(value);
    inValue.setCustomProperties(std::move(values));
    cm::RecordList valueList = oneItem(inValue);
    EXPECT_TRUE(ZorvPasswordListHelper::hasMaskedSecrets(&valueList));
}

TEST(ZorvPasswordListHelperTest, ExpirationIsMidnightOfTheDayAndReadsBackInLocalTime) {
    const QDateTime afternoon(QDate(2025, 3, 14), QTime(17, 45), Qt::LocalTime);
    EXPECT_EQ(ZorvPasswordListHelper::expirationToString(afternoon), QStringLiteral("2025-03-14T00:00:00"));
    const std::optional<QDateTime> zoned =
        ZorvPasswordListHelper::expirationFromString(QStringLiteral("2025-03-14T10:00:00Z"));
    ASSERT_TRUE(zoned);
    EXPECT_EQ(zoned->toMSecsSinceEpoch(), QDateTime(QDate(2025, 3, 14), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(zoned->timeSpec(), Qt::LocalTime);
    EXPECT_FALSE(ZorvPasswordListHelper::expirationFromString(QStringLiteral("not a date")));
    EXPECT_FALSE(ZorvPasswordListHelper::expirationFromString(QString()));
    EXPECT_FALSE(ZorvPasswordListHelper::expirationFromString(std::nullopt));
}

} // namespace
