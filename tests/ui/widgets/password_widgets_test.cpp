#include "core/i18n/translate.h"
#include "ui/widgets/password_widgets.h"
#include "widget_fixture.h"

#include <QLabel>

namespace strovane {
namespace {

using biz::PasswordQualityEstimator;

TEST(PasswordStrengthBarSegments, ForbiddenLightsAllAndTheEmptyEstimateOne) {
    struct Case {
        PasswordQualityEstimator estimate;
        int lit;
    };
    const Case cases[] = {{PasswordQualityEstimator::none, 1},      {PasswordQualityEstimator::popularPassword, 1},
                          {PasswordQualityEstimator::forbidden, 5}, {PasswordQualityEstimator::veryWeak, 1},
                          {PasswordQualityEstimator::weak, 2},      {PasswordQualityEstimator::good, 3},
                          {PasswordQualityEstimator::strong, 4},    {PasswordQualityEstimator::veryStrong, 5},
                          {PasswordQualityEstimator::perfect, 5}};
    for (const Case& k : cases) {
        const auto lit = PasswordStrengthBar::litSegments(k.estimate);
        EXPECT_EQ(std::count(lit.begin(), lit.end(), true), k.lit) << static_cast<int>(k.estimate);
        // Lit segments come first.
        EXPECT_TRUE(std::is_sorted(lit.begin(), lit.end(), std::greater<>()));
    }
}

class PasswordWidgetsTest : public test::ThemedWindowTest {};

TEST_F(PasswordWidgetsTest, StrengthColoursAndLabels) {
    PasswordStrengthBar bar(PasswordQualityEstimator::none, window.get());
    EXPECT_TRUE(bar.label().isEmpty());
    EXPECT_EQ(PasswordStrengthBar::strengthColor(PasswordQualityEstimator::none, &bar), colors().textTertiary);
    EXPECT_EQ(PasswordStrengthBar::strengthColor(PasswordQualityEstimator::forbidden, &bar), QColor(0xD30909));
    EXPECT_EQ(PasswordStrengthBar::strengthColor(PasswordQualityEstimator::good, &bar), colors().iconCaution);
    bar.setEstimate(PasswordQualityEstimator::strong);
    EXPECT_EQ(bar.label(), Translate(QStringLiteral("lblStrong")));
}

TEST_F(PasswordWidgetsTest, PatternHelpListsEveryCharacterAtItsSizeAndOpensOnlyWebLinks) {
    QList<QUrl> opened;
    const QUrl docs(QStringLiteral("https://docs.example/use-a-pattern-password"));
    PatternSyntaxHelpBody body(
        17, docs, [&](const QUrl& u) { opened << u; }, window.get());
    const auto rows = body.findChildren<QLabel*>(QStringLiteral("pattern_row"));
    ASSERT_EQ(rows.size(), 20);
    EXPECT_EQ(rows.first()->property("patternCharacter").toString(), QStringLiteral("a"));
    EXPECT_EQ(rows.last()->property("patternCharacter").toString(), QStringLiteral("Z"));
    for (QLabel* label : body.findChildren<QLabel*>())
        EXPECT_EQ(label->font().pixelSize(), 17) << label->objectName().toStdString();
    EXPECT_EQ(body.link()->font().pixelSize(), 17);
    EXPECT_EQ(body.link()->objectName(), QStringLiteral("pwgen_pattern_learn_more_link"));
    body.show();
    QTest::mouseClick(body.link(), Qt::LeftButton);
    body.link()->setFocus();
    QTest::keyClick(body.link(), Qt::Key_Return);
    EXPECT_EQ(opened, (QList<QUrl>{docs, docs}));
    PatternSyntaxHelpBody unsafe(
        13, QUrl(QStringLiteral("file:///etc/passwd")), [&](const QUrl& u) { opened << u; }, window.get());
    unsafe.show();
    QTest::mouseClick(unsafe.link(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(PasswordWidgetsTest, EmptyVaultCardAdaptsToWidthAndState) {
    EXPECT_EQ(VaultEmptyStateCard::marginsAt(140).outer, 12);
    EXPECT_EQ(VaultEmptyStateCard::marginsAt(280).outer, 24);
    EXPECT_EQ(VaultEmptyStateCard::marginsAt(280).buttons, 24);
    EXPECT_EQ(VaultEmptyStateCard::marginsAt(230).description, 5);

    int browsed = 0;
    VaultEmptyStateCard::Config cfg;
    cfg.addVaults = true; // allowed, but no action: no add button
    cfg.onBrowseVaults = [&] {
        ++browsed;
    };
    VaultEmptyStateCard card(cfg, window.get());
    card.resize(139, 300);
    card.show();
    QApplication::processEvents();
    EXPECT_TRUE(card.showsSlimForm());
    card.resize(140, 300);
    QApplication::processEvents();
    EXPECT_FALSE(card.showsSlimForm());
    EXPECT_EQ(card.addButton(), nullptr);
    ASSERT_NE(card.browseButton(), nullptr);
    QTest::mouseClick(card.browseButton(), Qt::LeftButton);
    EXPECT_EQ(browsed, 1);

    cfg.offline = true;
    VaultEmptyStateCard offline(cfg, window.get());
    offline.resize(280, 300);
    EXPECT_EQ(offline.browseButton(), nullptr);
    EXPECT_EQ(offline.findChild<QLabel*>(QStringLiteral("vault_empty_description"))->text(),
              Translate(QStringLiteral("NoAccessibleVaultNoActionDescription")));

    cfg.disconnected = true;
    VaultEmptyStateCard gone(cfg, window.get());
    EXPECT_EQ(gone.size(), QSize(0, 0));
    EXPECT_EQ(gone.findChild<QLabel*>(), nullptr);
}

} // namespace
} // namespace strovane
