#include "core/helpers/diacritics.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(DiacriticsTest, AccentedLettersFoldToTheirBase) {
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {QStringLiteral("Crème Brûlée"), QStringLiteral("Creme Brulee")},
        {QStringLiteral("Øre Łódź đ"), QStringLiteral("Ore Lodz d")},
        {QStringLiteral("e\u0301"), QStringLiteral("e")},
        {QStringLiteral("名前 😀 ß"), QStringLiteral("名前 😀 ß")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(removeDiacritics(c.text), c.expected) << c.text.toStdString();
}

} // namespace
} // namespace strovane
