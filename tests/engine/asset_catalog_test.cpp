// The asset catalogue: files added as text of their own, or built in and viewed where the program
// holds them; either kind found, replaced by the other, removed and listed alike.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/assets.h"

namespace {

using engine::AssetCatalog;

// A text the program holds for as long as it runs, as the built-in files are.
constexpr std::string_view kBuiltIn = "{\"name\": \"built in\", \"states\": []}";

TEST(AssetCatalogTest, AFileReadsBackAsItWasAddedWhateverBecomesOfTheCallersText) {
    // Short texts live inside the string itself, long ones beside it: a view taken of the caller's
    // string, or of the catalogue's before the text is moved in, reads garbage for one or the other.
    for (const std::string& text : {std::string("{}"), std::string(300, 'x')}) {
        SCOPED_TRACE(text.size());
        AssetCatalog catalog;
        {
            std::string given = text;
            catalog.add("animation/a.json", std::move(given));
            given.assign(text.size(), '?');
        }
        // Files added afterwards must not move the first one's text either.
        for (int i = 0; i < 64; ++i) catalog.add("poses/p" + std::to_string(i) + ".json", std::to_string(i));
        const std::optional<std::string_view> found = catalog.find("animation/a.json");
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, text);
        EXPECT_EQ(catalog.find("poses/p63.json"), std::optional<std::string_view>("63"));
    }
}

TEST(AssetCatalogTest, ABuiltInFileIsTheProgramsOwnBytesNotACopy) {
    AssetCatalog catalog;
    catalog.addBuiltIn("animation/b.json", kBuiltIn);
    const std::optional<std::string_view> found = catalog.find("animation/b.json");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->data(), kBuiltIn.data());
    EXPECT_EQ(found->size(), kBuiltIn.size());
}

TEST(AssetCatalogTest, EitherKindReplacesTheOtherAndRemovedFilesAreGone) {
    AssetCatalog catalog;
    catalog.addBuiltIn("animation/b.json", kBuiltIn);
    catalog.add("animation/b.json", "{\"a test's own\": 1}");
    EXPECT_EQ(catalog.find("animation/b.json"), std::optional<std::string_view>("{\"a test's own\": 1}"));
    catalog.addBuiltIn("animation/b.json", kBuiltIn);
    ASSERT_TRUE(catalog.find("animation/b.json").has_value());
    EXPECT_EQ(catalog.find("animation/b.json")->data(), kBuiltIn.data());

    catalog.add("animation/a.json", "{}");
    catalog.addBuiltIn("poses/c.json", kBuiltIn);
    EXPECT_EQ(catalog.paths(), (std::vector<std::string>{"animation/a.json", "animation/b.json", "poses/c.json"}));
    EXPECT_EQ(catalog.paths("animation/"), (std::vector<std::string>{"animation/a.json", "animation/b.json"}));

    catalog.remove("animation/b.json");
    catalog.remove("poses/none.json");  // not there: nothing happens
    EXPECT_FALSE(catalog.find("animation/b.json").has_value());
    EXPECT_FALSE(catalog.find("animation/b").has_value());
    EXPECT_EQ(catalog.paths(), (std::vector<std::string>{"animation/a.json", "poses/c.json"}));
}

}  // namespace
