// The game's controllers and pose libraries are built into the program parsed: each one's baked
// document is the one its text parses to, whichever of its files a run reads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"
#include "engine/sim/animation_asset.h"
#include "engine/sim/json_reader.h"
#include "engine/sim/pose_asset.h"
#include "game/assets/embedded.h"

namespace {

TEST(BakedAssets, EveryControllerAndPoseLibraryIsBuiltInAsTheDocumentItsTextParsesTo) {
    engine::AssetCatalog catalog;
    game::assets::installEmbedded(catalog);
    std::vector<std::string> paths;
    for (const std::string& name : engine::AnimatorController::assetNames(catalog)) paths.push_back("animation/" + name + ".json");
    for (const std::string& name : engine::PoseLibrary::assetNames(catalog)) paths.push_back("poses/" + name + ".json");
    ASSERT_GT(paths.size(), 2u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::optional<std::string_view> text = catalog.find(path);
        ASSERT_TRUE(text.has_value());
        const auto baked = engine::bakedJson(path, *text);
        ASSERT_NE(baked, nullptr) << "not built in parsed";
        // The baked form is written value by value, so two documents alike in every value, kind
        // and float bit write the same bytes.
        EXPECT_EQ(baked->bake(), engine::JsonDocument(*text).bake());
        EXPECT_EQ(engine::bakedJson(path, std::string(*text) + " "), nullptr) << "taken for another text";
    }
}

}  // namespace
