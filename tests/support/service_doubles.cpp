/*
 * Gives a test a world whose ads, application, analytics and remote config services are doubles.
 * The fixture shares ownership of each double with the test's accessors, so a test drives or reads
 * the very object it installed.
 */
#include "tests/support/service_doubles.h"

#include "game/assets/embedded.h"

namespace testing_support {

// ---------------------------------------------------------------- fixture

ServicesTest::ServicesTest() {
    game::assets::installEmbedded();
    const engine::Poster post = engine::mainThreadPoster(*world);
    ads_ = std::make_shared<FakeAdNetwork>(post);
    app_ = std::make_shared<FakeApplication>();
    analytics_ = std::make_shared<RecordingAnalytics>();
    remote_ = std::make_shared<FakeRemoteConfig>(post);
    world->system<engine::AdsSystem>().install(ads_);
    world->system<engine::ApplicationSystem>().install(app_);
    world->system<engine::AnalyticsSystem>().install(analytics_);
    world->system<engine::RemoteConfigSystem>().install(remote_);
}

ServicesTest::~ServicesTest() {
    // Done here because this class's members, the doubles among them, are released before the base
    // destructor runs.
    world.reset();
    game::assets::installEmbedded();
}

}  // namespace testing_support
