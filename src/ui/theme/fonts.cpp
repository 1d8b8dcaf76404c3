#include "ui/theme/fonts.h"

#include "core/theme/text_styles.h"

#include <QFontDatabase>

namespace strovane {
namespace {

struct LoadedFonts {
    QString material;
    QString fontAwesome;
};

QString loadFirst(std::initializer_list<const char*> paths) {
    for (const char* path : paths) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        if (id < 0)
            continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.first();
    }
    return {};
}

LoadedFonts& loaded() {
    static LoadedFonts fonts = [] {
        QFont::insertSubstitution(QString::fromLatin1(kThemeFontFamily), QStringLiteral("Open Sans"));
        LoadedFonts f;
        f.material = loadFirst({"/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"});
        f.fontAwesome = loadFirst({"/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf",
                                   "/usr/share/fonts-font-awesome/fonts/fontawesome-webfont.ttf"});
        return f;
    }();
    return fonts;
}

} // namespace

void registerThemeFonts() {
    loaded();
}

QString materialIconFamily() {
    return loaded().material;
}

QString fontAwesomeFamily() {
    return loaded().fontAwesome;
}

QFont monospaceFont(int pixelSize) {
    QFont f;
    f.setFamilies(monospaceFamilies());
    f.setStyleHint(QFont::Monospace);
    f.setFixedPitch(true);
    f.setPixelSize(pixelSize);
    return f;
}

} // namespace strovane
