#include "tests/support/service_doubles.h"

#include "game/assets/embedded.h"
#include "game/services/AdsIDS.h"

namespace testing_support {

// ---------------------------------------------------------------- fixture

ServicesTest::ServicesTest() {
    game::assets::installEmbedded();
    game::AdsIDS::instance.reset();
    const engine::Poster post = engine::mainThreadPoster(*world);
    ads_ = std::make_shared<FakeAdNetwork>(post);
    app_ = std::make_shared<FakeApplication>();
    analytics_ = std::make_shared<RecordingAnalytics>();
    remote_ = std::make_shared<FakeRemoteConfig>(post);
    world->system<engine::AdsSystem>().install(ads_);
    world->system<engine::ApplicationSystem>().install(app_);
    world->system<engine::AnalyticsSystem>().install(analytics_);
    world->system<engine::RemoteConfigSystem>().install(remote_);
    device_ = std::make_shared<engine::RecordingDevice>();
    world->system<engine::DeviceSystem>().install(device_);
}

ServicesTest::~ServicesTest() {
    world.reset();
    game::AdsIDS::instance.reset();
    game::assets::installEmbedded();
}

}  // namespace testing_support
