#pragma once

// Value records of the shared application state: one tab of a desktop tab set, and what the server
// branch of onboarding has gathered so far.

#include <QHashFunctions>
#include <QString>

#include <memory>
#include <optional>

namespace strovane::biz {

enum class TabType { VaultView, Attachment, Session };
QString tabTypeText(TabType type);

// What the tab bar shows for a tab; compared by identity.
struct TabBarItem {
    QString title;
    QString value;
    bool closable = false;
};

// The editor state a tab carries; the editors define it. Compared by their own equality.
class EditorState {
public:
    virtual ~EditorState() = default;
    virtual bool equals(const EditorState& other) const = 0;
    virtual size_t hash() const = 0;
    virtual QString toString() const = 0;
};
class AttachmentEditorState : public EditorState {};
class SessionEditorState : public EditorState {};

struct SpaceTab {
    QString id;
    TabType type = TabType::VaultView;
    std::shared_ptr<const TabBarItem> tabData;
    int index = 0;
    std::optional<bool> closable; // never set: closing is the tab bar item's business
    std::shared_ptr<const AttachmentEditorState> attachmentEditor;
    std::shared_ptr<const SessionEditorState> sessionEditor;

    friend bool operator==(const SpaceTab& a, const SpaceTab& b);
    QString toString() const;
};
size_t qHash(const SpaceTab& tab, size_t seed = 0);

struct ZorvFlowData {
    std::optional<QString> serverUrl;
    std::optional<QString> enteredUrl;
    std::optional<bool> useWindowsAuthentication;

    friend bool operator==(const ZorvFlowData&, const ZorvFlowData&) = default;
    QString toString() const;
};
size_t qHash(const ZorvFlowData& data, size_t seed = 0);

} // namespace strovane::biz
