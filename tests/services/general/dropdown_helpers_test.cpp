#include "services/general/definitions/country_helper.h"
#include "services/general/definitions/dropdown_helpers.h"

#include <gtest/gtest.h>

using namespace strovane;

namespace {

QStringList values(const QList<biz::DropdownValue>& rows) {
    QStringList out;
    for (const auto& r : rows)
        out.append(r.value);
    return out;
}

qsizetype rowOf(const QList<biz::DropdownValue>& rows, const QString& value) {
    return values(rows).indexOf(value);
}

} // namespace

TEST(DropdownHelpersTest, ListsAreNewPerCallExceptSharedOnes) {
    auto first = OTPHashAlgorithmHelper::getOTPHashAlgorithmDropdown();
    first.append(biz::DropdownValue{"x", "9"});
    EXPECT_EQ(values(OTPHashAlgorithmHelper::getOTPHashAlgorithmDropdown()), (QStringList{"0", "1", "2"}));
    EXPECT_EQ(&HostSourceModeHelper::supportedHostSourceModes(), &HostSourceModeHelper::supportedHostSourceModes());
}

TEST(DropdownHelpersTest, ValuesArePositionsOfTheMembers) {
    struct Case {
        QList<biz::DropdownValue> rows;
        QString value;
        qsizetype row; // -1: no row carries the value
    };
    const Case cases[] = {
        {OTPUsageHelper::getOTPUsageDropdown(), "7", -1},
        {AdvancedHelper::getDefaultActionDropdown(), "6", 3},
        {AdvancedHelper::getDefaultActionDropdown(), "10", 7},
        {AdvancedHelper::getDefaultActionDropdown(), "4", -1},
        {SecureNoteTypeHelper::getSecureNoteTypeDropdown(), "0", -1},
        {WebBrowserApplicationHelper::getZorvWebBrowserApplicationDropdownExtended(), "3", 4},
        {RDPLogOffMethodHelper::getRdpLogOffMethodDropdown(), "2", -1},
        {RDPVersionHelper::getRdpVersionZorvDropdown(), "0", -1},
        {RDPVersionHelper::getRdpVersionZorvDropdown(), "13", -1},
        {RDPVersionHelper::getRdpVersionZorvDropdown(), "12", 11},
        {ScreenSizeHelper::getScreenSizeDropdown(), "8", 8},
        {VPNTunnelGatewayHelper::getTypeDropdown(), "16", 13},
        {VPNTunnelGatewayHelper::getTypeDropdown(), "5", 5},
        {ProxyTunnelTypeHelper::getProxyTunnelTypeDropdown(), "4", 3},
        {ProxyTunnelTypeHelper::getProxyTunnelTypeDropdown(), "1", -1},
        {PortForwardModeHelper::getPortForwardModeDropdownWithNames(), "Remote", 1},
        {UserInterfaceHelper::getDisplayDropdown(), "2", 2},
        {TemporaryAccessDurationLengthHelper::getTemporaryAccessDurationLengthDropdown(), "10080", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowOf(c.rows, c.value), c.row) << c.value.toStdString();
    EXPECT_EQ(TerminalEncodingHelper::getScreenSizeDropdown().size(), 24);
    EXPECT_EQ(PrivateKeyTypeHelper::getPrivateKeyTypeNewDropdownWithFourOptions().first().name, "lblEmbeddedData");
}

TEST(DropdownHelpersTest, LogOffIndex) {
    using M = cm::RDPLogOffMethod;
    const std::pair<M, int> cases[] = {{M::Default, 0}, {M::Automatic, 1},    {M::WMI, 2},
                                       {M::Macro, 3},   {M::QuorlenAgent, 4}, {M::YELGOAgent, 4}};
    for (const auto& [method, index] : cases)
        EXPECT_EQ(RDPLogOffMethodHelper::getDropdownIndex(method), index) << static_cast<int>(method);
}

TEST(DropdownHelpersTest, CredentialSourceModes) {
    const auto& cloud = CredentialSourceModeHelper::supportedCredentialSourceModes();
    const auto& shared = CredentialSourceModeHelper::supportedZorvCredentialSourceModes();
    const auto& user = CredentialSourceModeHelper::supportedUserVaultCredentialSourceModes();
    EXPECT_EQ(values(cloud), (QStringList{"0", "1", "16", "4", "5", "7", "11", "13", "14", "15", "17"}));
    EXPECT_EQ(values(user), (QStringList{"0", "16", "4", "5", "6", "7", "14", "17"}));
    EXPECT_EQ(CredentialSourceModeHelper::filterPamModes(shared, true), shared);
    EXPECT_EQ(CredentialSourceModeHelper::filterPamModes(shared, false).size(), 9);
    EXPECT_EQ(CredentialSourceModeHelper::filterPamModes(user, false).size(), 7);
    const auto disabled = CredentialSourceModeHelper::disablePamModes(cloud);
    ASSERT_EQ(disabled.size(), 11);
    for (qsizetype i = 0; i < disabled.size(); ++i) {
        EXPECT_EQ(disabled[i].value, cloud[i].value);
        EXPECT_EQ(disabled[i].enabled, !CredentialSourceModeHelper::isPamMode(cloud[i].value));
    }
}

TEST(CountryHelperTest, TableAndLookups) {
    EXPECT_EQ(CountryHelper::getCountryByCode("US")->name, "United States");
    EXPECT_FALSE(CountryHelper::getCountryByCode("us"));
    EXPECT_FALSE(CountryHelper::getCountryByCode("SS"));
    EXPECT_EQ(CountryHelper::getCountryCodeByName("Congo Republic")->code, "CD");
    EXPECT_EQ(CountryHelper::getCountryCodeByName("Congo")->code, "CG");
    EXPECT_FALSE(CountryHelper::getCountryCodeByName("Congo "));
    EXPECT_EQ(CountryHelper::countries().indexOf(*CountryHelper::getCountryCodeByName("Netherlands")), 2);
    EXPECT_TRUE(CountryHelper::getCountryByCode("AN"));
    const auto& rows = CountryHelper::getCountryDropdown();
    ASSERT_EQ(rows.size(), 246);
    EXPECT_EQ(rows.first(), (biz::DropdownValue{"United States", "US"}));
    EXPECT_EQ(rows.last(), (biz::DropdownValue{"Zimbabwe", "ZW"}));
    EXPECT_EQ(&CountryHelper::countries(), &CountryHelper::countries());
    EXPECT_EQ(&CountryHelper::getCountryDropdown(), &CountryHelper::getCountryDropdown());
}

TEST(AssetsHelperTest, RowsCarryTheirPositions) {
    const auto os = AssetsHelper::getOSDropdown();
    ASSERT_EQ(os.size(), 51);
    EXPECT_EQ(os[7].name, "UP-UX");
    EXPECT_EQ(os.last().value, "50");
    EXPECT_EQ(os[41].name, os[42].name);
    EXPECT_EQ(AssetsHelper::getServerRolesDropdown().last().value, "29");
    EXPECT_EQ(AssetsHelper::getPrefixDropdown()[3].name, "Miss.");
    EXPECT_EQ(AssetsHelper::getTypeDropdown().size(), 10);
}
