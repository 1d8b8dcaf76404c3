#pragma once

#include "model/business/cloud_enums.h"

#include <QCoro/QCoroTask>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>

namespace strovane {

// The estimated strength of a password as five segments and a word under a password field.
class PasswordStrengthBar : public QWidget {
    Q_OBJECT

public:
    explicit PasswordStrengthBar(biz::PasswordQualityEstimator estimate = biz::PasswordQualityEstimator::none,
                                 QWidget* parent = nullptr);
    void setEstimate(biz::PasswordQualityEstimator estimate);
    biz::PasswordQualityEstimator estimate() const { return estimate_; }
    // Which of the five segments an estimate lights.
    static std::array<bool, 5> litSegments(biz::PasswordQualityEstimator estimate);
    // The estimate's colour in a theme.
    static QColor strengthColor(biz::PasswordQualityEstimator estimate, const QWidget* themed);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    biz::PasswordQualityEstimator estimate_;
};

// One pattern character and the key of what it stands for.
struct PatternCharacterClass {
    QChar character;
    const char* key;
};
const std::array<PatternCharacterClass, 20>& patternCharacterClasses();

// Explains the generator's pattern mode: a description, one line per pattern character and a link
// to the documentation, all at the given text size.
class PatternSyntaxHelpBody : public QWidget {
    Q_OBJECT

public:
    // `documentation` is a setting; the link opens it through `openUrl` (the desktop's URL handler
    // when empty) if it is a web address.
    PatternSyntaxHelpBody(double textSize, QUrl documentation, std::function<void(const QUrl&)> openUrl = {},
                          QWidget* parent = nullptr);
    QWidget* link() const { return link_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    QWidget* link_ = nullptr;
};

// The pattern help as a desktop dialog (520 wide, text 13) and as a bottom sheet (text 14).
QCoro::Task<void> showPatternSyntaxHelpDialog(QWidget* context, QUrl documentation);
QCoro::Task<void> showPatternSyntaxHelpSheet(QWidget* context, QUrl documentation);

// Fills the vault list when the user can reach no vault: says so and offers adding a vault (when
// allowed) and browsing all vaults. Below 140 pixels, or when slim, only icons remain.
class VaultEmptyStateCard : public QWidget {
    Q_OBJECT

public:
    struct Config {
        bool isSlim = false;
        bool addVaults = false;
        std::function<void()> onAddVault;
        std::function<void()> onBrowseVaults; // opens the vault browser
        bool offline = false;
        bool disconnected = false; // nothing is drawn
    };
    static constexpr int kSlimBelow = 140;

    explicit VaultEmptyStateCard(Config config, QWidget* parent = nullptr);

    bool showsSlimForm() const;
    // The margins at a width: outer, description (left and right), buttons (left and right).
    struct Margins {
        double outer, description, buttons;
    };
    static Margins marginsAt(int width);
    QWidget* addButton() const;
    QWidget* browseButton() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QWidget* buildFull();
    QWidget* buildSlim();
    QString description() const;

    Config config_;
    QWidget* content_ = nullptr;
    bool slimShown_ = false;
    bool sized_ = false;
};

} // namespace strovane
