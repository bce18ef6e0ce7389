#pragma once
// A fixture that installs the platform services' doubles in a fresh world.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/device.h"
#include "engine/platform/doubles.h"
#include "tests/support/world_fixture.h"

namespace testing_support {

using engine::FakeAd;
using engine::FakeAdNetwork;
using engine::FakeApplication;
using engine::FakeBanner;
using engine::FakeRemoteConfig;
using engine::RecordingAnalytics;

// A world with every service replaced by its double, and the game's data files in the catalogue.
class ServicesTest : public WorldTest {
protected:
    ServicesTest();
    ~ServicesTest() override;

    FakeAdNetwork& ads() { return *ads_; }
    FakeApplication& app() { return *app_; }
    RecordingAnalytics& events() { return *analytics_; }
    engine::RecordingDevice& device() { return *WorldTest::device; }
    FakeRemoteConfig& remote() { return *remote_; }

    std::shared_ptr<FakeAdNetwork> ads_;
    std::shared_ptr<FakeApplication> app_;
    std::shared_ptr<RecordingAnalytics> analytics_;
    std::shared_ptr<FakeRemoteConfig> remote_;
};

}  // namespace testing_support
