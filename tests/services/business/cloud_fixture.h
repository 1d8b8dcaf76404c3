#pragma once

#include "net/net_fixture.h"
#include "support/fake_cloud_service.h"

namespace strovane::test {

// The net layer wired to a fake cloud organisation that is the selected data source, with its access
// token stored. The organisation key is not stored: tests that need it call storeOrganisationKey().
class CloudFixture : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        cloud = std::make_unique<FakeCloudService>();
        org = BusinessApplicationInfo{QStringLiteral("org-1"), cloud->baseUrl(), std::nullopt};
        apps->clouds = {org};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("org-1"), 2};
        tokens->sets.insert("org-1", QJsonObject{{"accessToken", "t1"}});
    }

    std::unique_ptr<FakeCloudService> cloud;
    BusinessApplicationInfo org;
};

} // namespace strovane::test
