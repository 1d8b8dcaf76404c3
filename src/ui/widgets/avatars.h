#pragma once

#include "ui/theme/icon_registry.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace strovane {

// The initials of a name: its first two pieces split at single spaces, each non-empty piece's
// first character (a whole grapheme) in upper case. "Ann  Lee" gives "A": the second piece is empty.
QString avatarInitials(const QString& name);

// The address of an e-mail's picture on the avatar image service: the MD5 of the address in
// lower-case hex under "avatar/", asking for "not found" instead of a default picture.
QUrl gravatarAddress(const QUrl& serviceBase, const QString& email);

// Fetches avatar pictures: the only remote loads the widgets make. Only web addresses are fetched,
// and only an answer that decodes as an image counts.
class AvatarImageLoader {
public:
    virtual ~AvatarImageLoader() = default;
    virtual QCoro::Task<std::optional<QImage>> load(QUrl address) = 0;
    // The network loader, with a small in-memory cache.
    static AvatarImageLoader& network();
    // Whether an address may be fetched at all.
    static bool isFetchable(const QUrl& address);
};

// The round picture standing for a user, group, vault or account: a placeholder while there is
// nothing to draw, an initials circle, a glyph, or a picture that falls back to initials when it
// fails. A badge may sit at the bottom right.
class AvatarView : public QWidget {
    Q_OBJECT

public:
    enum class Kind { skeleton, initials, icon, picture };
    struct Badge {
        WIcon icon;
        QString tooltip; // translated; empty while the navigation is slim
    };
    struct Config {
        Kind kind = Kind::initials;
        QString name;              // initials and colour
        std::optional<WIcon> icon; // Kind::icon
        std::optional<QColor> iconColor;
        QUrl picture;                 // Kind::picture
        double pictureRadius = 10000; // corner radius of the clipped picture (a circle by default)
        // What stands while the picture loads and when it fails: initials of these names.
        std::optional<QString> placeholderName;
        QString failureName;
        std::optional<QString> failureColorName; // the failure circle's colour name (the failure name when absent)
        double size = 32;
        double radius = 20;
        double fontSize = 0; // 0: size / 2
        bool enabled = true;
        std::optional<Badge> badge;
        double badgeExtra = 0; // extra room right of the avatar for the badge, as a share of size
        QString tooltip;
        AvatarImageLoader* loader = nullptr;
    };

    explicit AvatarView(Config config, QWidget* parent = nullptr);

    const Config& config() const { return config_; }
    // What is drawn now: the picture once loaded, initials while loading or after a failure.
    Kind shownKind() const;
    bool pictureFailed() const { return failed_; }
    bool pictureLoaded() const { return !image_.isNull(); }
    QCoro::Task<void> loadPicture();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintInitials(QPainter& p, const QString& name, const QColor& fill, double fontSize);

    Config config_;
    QImage image_;
    bool loading_ = false;
    bool failed_ = false;
    QWidget* skeleton_ = nullptr;
};

// The avatar of a signed-in maker account: its name, else its e-mail, as initials; its picture
// over them when it has one.
AvatarView* quorlenAvatar(const QString& name, const QString& email, const QUrl& picture, double size, double radius,
                          double fontSize, QWidget* parent = nullptr, AvatarImageLoader* loader = nullptr);

// The server-side avatar of a text: an e-mail looked up at the avatar service, or a picture address.
AvatarView* zorvTextAvatar(const QString& text, const std::optional<QString>& circleValue, bool isGravatar,
                           const QUrl& serviceBase, double size, double radius, QWidget* parent = nullptr,
                           AvatarImageLoader* loader = nullptr);

// The cloud-side avatar of a text: an e-mail looked up at the avatar service, otherwise the text is
// a name for the initials (never an address).
AvatarView* businessTextAvatar(const QString& text, const std::optional<QString>& circleValue, bool isGravatar,
                               const QUrl& serviceBase, double size, double radius, double fontSize,
                               QWidget* parent = nullptr, AvatarImageLoader* loader = nullptr);

} // namespace strovane
