#include "services/general/entries/connection_type_resource_keys.h"
#include "services/general/entries/entry_type_definition_helper.h"

#include <gtest/gtest.h>

using namespace strovane;
using cm::ConnectionType;
using cm::DataEntryConnectionType;

namespace {

class RdpKeyOnly : public ConnectionTypeResourceKeys {
public:
    std::optional<QString> connectionTypeResourceKey(const QString& name) const override {
        return name == QLatin1String("RDPConfigured") ? std::optional<QString>("lblRemoteDesktop") : std::nullopt;
    }
    std::optional<QString> dataEntryTypeResourceKey(const QString& name) const override {
        return name == QLatin1String("CreditCard") ? std::optional<QString>("lblCreditCard") : std::nullopt;
    }
};

// Without a localisation every key shows as itself, so the results name the key chosen.
TEST(EntryTypeDefinitionHelperTest, FixedKeysThenTheTablesThenTheDeclaredName) {
    struct Case {
        std::optional<ConnectionType> type;
        std::optional<DataEntryConnectionType> kind;
        bool tables;
        QString expected;
    };
    const QList<Case> cases = {
        {ConnectionType::WebBrowser, std::nullopt, true, "lblWebsite"},
        {ConnectionType::DataEntry, DataEntryConnectionType::Web, true, "lblWebsite"},
        {ConnectionType::Credential, DataEntryConnectionType::Vehicle, true, "lblVehicleCarTruckVan"},
        {ConnectionType::Ftp, std::nullopt, false, "FileZillaWinSCPFTP"},
        {ConnectionType::RDPConfigured, std::nullopt, true, "lblRemoteDesktop"},
        {ConnectionType::RDPConfigured, std::nullopt, false, "RDPConfigured"},
        {ConnectionType::DataEntry, DataEntryConnectionType::CreditCard, true, "lblCreditCard"},
        {ConnectionType::DataEntry, DataEntryConnectionType::CreditCard, false, "CreditCard"},
        {std::nullopt, std::nullopt, false, "null"},
    };
    for (const Case& c : cases) {
        ConnectionTypeResourceKeys::install(c.tables ? std::make_shared<RdpKeyOnly>() : nullptr);
        EXPECT_EQ(EntryTypeDefinitionHelper::translateConnectionType(c.type, c.kind), c.expected)
            << c.expected.toStdString();
    }
    ConnectionTypeResourceKeys::install(nullptr);
}

} // namespace
