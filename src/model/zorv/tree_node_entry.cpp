#include "model/zorv/tree_node_entry.h"

#include "model/connection/generated/connection_otp.h"
#include "model/connection/generated/vpn_connection.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace strovane::zorv {

namespace {
// The JSON text of one string, as an any-typed field keeps it.
cm::RawJson jsonString(const QString& s) {
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return cm::RawJson{array.mid(1, array.size() - 2)};
}
} // namespace

biz::DecryptedEntry toDecryptedEntry(const PartialConnectionModel& node) {
    biz::DecryptedEntry entry;
    entry.id = node.id;
    cm::Connection c;
    c.setConnectionType(node.connectionType);
    c.setConnectionSubType(node.connectionSubType);
    c.setName(node.name);
    c.setDescription(node.description);
    c.setImageName(node.imageName);
    c.setImage(jsonString(node.image));
    if (node.security)
        c.setSecurity(*node.security);
    c.setCustomImageID(node.customImageId);
    c.setIconCacheDomain(node.iconCacheDomain);
    c.setWebBrowserUrl(node.url);
    cm::ConnectionOTP otp;
    otp.setQrCodeApplicationName(node.otpQrCodeApplicationName);
    c.setOtp(otp);
    cm::VPNConnection vpn;
    vpn.setApplication(node.vpnApplication);
    c.setVpn(vpn);
    if (node.groupDetails)
        c.setGroupDetails(*node.groupDetails);
    entry.connection = std::move(c);
    return entry;
}

} // namespace strovane::zorv
