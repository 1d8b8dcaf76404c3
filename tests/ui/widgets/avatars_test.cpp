#include "ui/widgets/avatars.h"
#include "widget_fixture.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QTimer>

namespace strovane {
namespace {

TEST(AvatarInitials, FirstTwoPiecesAtSingleSpaces) {
    struct Case {
        QString name;
        QString initials;
    };
    const Case cases[] = {
        {QStringLiteral("Ann Lee"), QStringLiteral("AL")},
        {QStringLiteral("ann"), QStringLiteral("A")},
        {QStringLiteral("Ann  Lee"), QStringLiteral("A")}, // the second piece is empty
        {QStringLiteral(" Lee"), QStringLiteral("L")},
        {QStringLiteral("Ann Beth Lee"), QStringLiteral("AB")},
        {QStringLiteral("émile zola"), QStringLiteral("ÉZ")},
        {QString::fromUtf8("e\u0301mile"), QString::fromUtf8("E\u0301")}, // a whole grapheme
        {QString(), QString()},
    };
    for (const Case& k : cases)
        EXPECT_EQ(avatarInitials(k.name), k.initials) << k.name.toStdString();
}

TEST(AvatarAddresses, GravatarAsksForNotFoundAndOnlyWebAddressesAreFetched) {
    const QUrl url = gravatarAddress(QUrl(QStringLiteral("https://avatars.example/")), QStringLiteral("a@b.c"));
    EXPECT_EQ(url.toString(),
              QStringLiteral("https://avatars.example/avatar/") +
                  QString::fromLatin1(QCryptographicHash::hash("a@b.c", QCryptographicHash::Md5).toHex()) +
                  QStringLiteral("?d=404"));
    EXPECT_TRUE(AvatarImageLoader::isFetchable(QUrl(QStringLiteral("https://x.example/p.png"))));
    EXPECT_FALSE(AvatarImageLoader::isFetchable(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(AvatarImageLoader::isFetchable(QUrl(QStringLiteral("javascript:alert(1)"))));
    EXPECT_FALSE(AvatarImageLoader::isFetchable(QUrl(QStringLiteral("relative.png"))));
}

// Answers from a table: an image, bytes that are no image, or nothing.
class TableLoader : public AvatarImageLoader {
public:
    QHash<QUrl, std::optional<QImage>> answers;
    QCoro::Task<std::optional<QImage>> load(QUrl address) override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(1);
        co_await timer;
        co_return answers.value(address);
    }
};

class AvatarTest : public test::ThemedWindowTest {};

TEST_F(AvatarTest, PicturesFallBackToInitialsAndEmptyNamesToTheSkeleton) {
    TableLoader loader;
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QUrl good(QStringLiteral("https://x.example/good.png"));
    loader.answers.insert(good, red);
    auto* ok = quorlenAvatar(QStringLiteral("Ann Lee"), {}, good, 32, 20, 12, window.get(), &loader);
    auto* broken = quorlenAvatar({}, QStringLiteral("ann@example.org"), QUrl(QStringLiteral("https://x.example/bad")),
                                 32, 20, 12, window.get(), &loader);
    // While loading, the initials stand in.
    EXPECT_EQ(ok->shownKind(), AvatarView::Kind::initials);
    QTest::qWait(20);
    EXPECT_EQ(ok->shownKind(), AvatarView::Kind::picture);
    EXPECT_TRUE(broken->pictureFailed());
    EXPECT_EQ(broken->shownKind(), AvatarView::Kind::initials);
    EXPECT_EQ(broken->config().failureName, QStringLiteral("ann@example.org"));

    auto* nameless = businessTextAvatar({}, std::nullopt, false, {}, 32, 20, 12, window.get(), &loader);
    EXPECT_EQ(nameless->shownKind(), AvatarView::Kind::skeleton);
    auto* named = businessTextAvatar(QStringLiteral("https://x.example/good.png"), std::nullopt, false, {}, 32, 20, 12,
                                     window.get(), &loader);
    // A cloud text without the avatar service is a name, never an address.
    EXPECT_EQ(named->shownKind(), AvatarView::Kind::initials);
}

} // namespace
} // namespace strovane
