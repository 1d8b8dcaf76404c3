#include "ui/widgets/avatars.h"

#include "core/theme/theme_helper.h"
#include "ui/theme/theme_scope.h"
#include "ui/widgets/skeletons.h"

#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>

namespace strovane {

QString avatarInitials(const QString& name) {
    const QStringList pieces = name.split(QLatin1Char(' '));
    QString out;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, pieces.size()); ++i) {
        const QString& piece = pieces[i];
        if (piece.isEmpty())
            continue;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
        const qsizetype end = finder.toNextBoundary();
        out += piece.left(end > 0 ? end : 1).toUpper();
    }
    return out;
}

QUrl gravatarAddress(const QUrl& serviceBase, const QString& email) {
    const QByteArray digest = QCryptographicHash::hash(email.toUtf8(), QCryptographicHash::Md5).toHex();
    QUrl url = serviceBase.resolved(QUrl(QStringLiteral("avatar/") + QString::fromLatin1(digest)));
    url.setQuery(QStringLiteral("d=404"));
    return url;
}

bool AvatarImageLoader::isFetchable(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

namespace {

class NetworkAvatarLoader final : public AvatarImageLoader {
public:
    QCoro::Task<std::optional<QImage>> load(QUrl address) override {
        if (!isFetchable(address))
            co_return std::nullopt;
        if (const auto it = cache_.constFind(address); it != cache_.constEnd())
            co_return *it;
        QNetworkRequest request(address);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(15000);
        std::unique_ptr<QNetworkReply> reply(manager().get(request));
        co_await qCoro(reply.get()).waitForFinished();
        if (reply->error() != QNetworkReply::NoError)
            co_return std::nullopt;
        // Pictures are small; a larger answer is no avatar.
        const QByteArray bytes = reply->read(4 * 1024 * 1024);
        QImage image;
        if (!image.loadFromData(bytes))
            co_return std::nullopt;
        if (cache_.size() > 200)
            cache_.clear();
        cache_.insert(address, image);
        co_return image;
    }

private:
    QNetworkAccessManager& manager() {
        static QNetworkAccessManager m;
        return m;
    }
    QHash<QUrl, QImage> cache_;
};

} // namespace

AvatarImageLoader& AvatarImageLoader::network() {
    static NetworkAvatarLoader loader;
    return loader;
}

AvatarView::AvatarView(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("avatar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    if (!config_.tooltip.isEmpty())
        setToolTip(config_.tooltip);
    else if (config_.badge && !config_.badge->tooltip.isEmpty())
        setToolTip(config_.badge->tooltip);
    if (config_.kind == Kind::skeleton || (config_.kind == Kind::picture && !config_.placeholderName))
        skeleton_ = new AvatarSkeleton(static_cast<int>(config_.size), this);
    if (config_.kind == Kind::picture)
        loadPicture();
}

QSize AvatarView::sizeHint() const {
    const int side = static_cast<int>(std::ceil(config_.size * (1 + config_.badgeExtra)));
    return QSize(side, side);
}

AvatarView::Kind AvatarView::shownKind() const {
    if (config_.kind != Kind::picture)
        return config_.kind;
    if (!image_.isNull())
        return Kind::picture;
    if (failed_)
        return Kind::initials;
    return config_.placeholderName ? Kind::initials : Kind::skeleton;
}

QCoro::Task<void> AvatarView::loadPicture() {
    if (loading_)
        co_return;
    loading_ = true;
    QPointer<AvatarView> self(this);
    AvatarImageLoader* loader = config_.loader ? config_.loader : &AvatarImageLoader::network();
    const QUrl address = config_.picture;
    std::optional<QImage> image;
    try {
        auto loading = loader->load(address);
        image = co_await std::move(loading);
    } catch (...) {
        image.reset();
    }
    if (!self)
        co_return;
    loading_ = false;
    if (image && !image->isNull())
        image_ = *image;
    else
        failed_ = true;
    if (skeleton_ && shownKind() != Kind::skeleton)
        skeleton_->hide();
    update();
}

void AvatarView::paintInitials(QPainter& p, const QString& name, const QColor& fill, double fontSize) {
    const double r = std::max(1.0, config_.radius - 4);
    const QPointF centre(config_.size / 2, config_.size / 2);
    p.save();
    if (!config_.enabled)
        p.setOpacity(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(centre, r, r);
    p.restore();
    QFont font = WTextStyle(std::round(fontSize), 500, 1.2).font();
    p.setFont(font);
    p.setPen(config_.enabled ? QColor(Qt::white) : appTheme(this).colors.textDisabled);
    p.drawText(QRectF(0, 0, config_.size, config_.size), Qt::AlignCenter, avatarInitials(name));
}

void AvatarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double font = config_.fontSize > 0 ? config_.fontSize : config_.size / 2;
    const Brightness brightness = themeDataOf(this).brightness;
    switch (shownKind()) {
    case Kind::skeleton:
        return;
    case Kind::icon: {
        const QColor color = config_.iconColor.value_or(ThemeHelper::getPlatformTextThemeColor(brightness));
        p.drawPixmap(QPointF(0, 0), IconRegistry::pixmap(config_.icon.value_or(WIcon{}), static_cast<int>(config_.size),
                                                         color, devicePixelRatioF()));
        break;
    }
    case Kind::picture: {
        QPainterPath clip;
        const double r = std::min(config_.pictureRadius, config_.size / 2);
        clip.addRoundedRect(QRectF(0, 0, config_.size, config_.size), r, r);
        p.save();
        p.setClipPath(clip);
        p.drawImage(QRectF(0, 0, config_.size, config_.size), image_);
        p.restore();
        break;
    }
    case Kind::initials: {
        if (config_.kind == Kind::picture) {
            const QString name = failed_ ? config_.failureName : config_.placeholderName.value_or(QString());
            const QString colorName = failed_ ? config_.failureColorName.value_or(config_.failureName) : name;
            paintInitials(p, name, ThemeHelper::getAvatarRandomColor(colorName), failed_ ? config_.size / 2 : font);
        } else {
            paintInitials(p, config_.name, ThemeHelper::getAvatarRandomColor(config_.name), font);
        }
        break;
    }
    }
    if (config_.badge) {
        const double b = config_.size / 2;
        const QPointF at(config_.size * (1 + 0.003) - b / 2 + config_.size * config_.badgeExtra / 2,
                         config_.size * (1 + 0.005) - b);
        p.drawPixmap(at, IconRegistry::pixmap(config_.badge->icon, static_cast<int>(b),
                                              appTheme(this).colors.iconPrimary, devicePixelRatioF()));
    }
}

AvatarView* quorlenAvatar(const QString& name, const QString& email, const QUrl& picture, double size, double radius,
                          double fontSize, QWidget* parent, AvatarImageLoader* loader) {
    AvatarView::Config c;
    const QString shown = name.isEmpty() ? email : name;
    c.name = shown;
    c.size = size;
    c.radius = radius;
    c.fontSize = fontSize;
    c.loader = loader;
    if (!picture.isEmpty()) {
        c.kind = AvatarView::Kind::picture;
        c.picture = picture;
        c.pictureRadius = size;
        c.placeholderName = shown;
        c.failureName = shown;
    } else if (shown.isEmpty()) {
        c.kind = AvatarView::Kind::skeleton;
    }
    auto* view = new AvatarView(c, parent);
    return view;
}

AvatarView* zorvTextAvatar(const QString& text, const std::optional<QString>& circleValue, bool isGravatar,
                           const QUrl& serviceBase, double size, double radius, QWidget* parent,
                           AvatarImageLoader* loader) {
    AvatarView::Config c;
    c.kind = AvatarView::Kind::picture;
    c.picture = isGravatar ? gravatarAddress(serviceBase, text) : QUrl(text);
    c.pictureRadius = 10000;
    c.placeholderName = isGravatar ? circleValue.value_or(text) : circleValue.value_or(QString());
    c.failureName = circleValue.value_or(text);
    // Coloured by the circle value alone: black when there is none.
    c.failureColorName = circleValue.value_or(QString());
    c.size = size;
    c.radius = radius;
    c.loader = loader;
    if (!isGravatar && !circleValue)
        c.placeholderName.reset();
    return new AvatarView(c, parent);
}

AvatarView* businessTextAvatar(const QString& text, const std::optional<QString>& circleValue, bool isGravatar,
                               const QUrl& serviceBase, double size, double radius, double fontSize, QWidget* parent,
                               AvatarImageLoader* loader) {
    AvatarView::Config c;
    c.size = size;
    c.radius = radius;
    c.fontSize = fontSize;
    c.loader = loader;
    if (isGravatar) {
        c.kind = AvatarView::Kind::picture;
        c.picture = gravatarAddress(serviceBase, text);
        c.pictureRadius = size;
        c.placeholderName = circleValue.value_or(text);
        c.failureName = circleValue.value_or(text);
        c.failureColorName = c.failureName;
    } else {
        c.name = text;
        c.kind = text.isEmpty() ? AvatarView::Kind::skeleton : AvatarView::Kind::initials;
    }
    return new AvatarView(c, parent);
}

} // namespace strovane
