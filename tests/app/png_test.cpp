// Screenshots as PNG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "app/view/png.h"

namespace fs = std::filesystem;
using app::view::RgbImage;

namespace {

// Writes small pictures into a temporary folder and reads them back, checking that pixels survive
// and that bad input is reported. writePng returns an empty string on success and a reason
// otherwise, while readPng returns an empty result on failure and can fill in a reason.
class PngTest : public testing::Test {
protected:
    PngTest() : dir(fs::temp_directory_path() / ("wrestle-png-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(dir);
    }
    ~PngTest() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PngTest, APictureComesBackPixelForPixel) {
    RgbImage image{3, 2, {}};
    // 3 x 2 pixels of three bytes make 18. The values run from 0 to 17 * 14 = 238, all different
    // and within a byte, so swapped rows or colours would show.
    for (int i = 0; i < 18; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 14));
    ASSERT_EQ(app::view::writePng(dir / "shot.png", image), "");
    const auto back = app::view::readPng(dir / "shot.png");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->height, 2);
    EXPECT_EQ(back->pixels, image.pixels) << "rows from the top, red, green, blue";
}

TEST_F(PngTest, BrokenPicturesAndFilesAreReported) {
    EXPECT_NE(app::view::writePng(dir / "empty.png", RgbImage{}), "");
    // A 2 x 2 picture needs 12 bytes, not 5.
    EXPECT_NE(app::view::writePng(dir / "short.png", RgbImage{2, 2, std::vector<std::uint8_t>(5)}), "");
    EXPECT_NE(app::view::writePng(dir / "no" / "such" / "dir.png", RgbImage{1, 1, {1, 2, 3}}), "");
    std::ofstream(dir / "text.png") << "not a picture";
    std::string why;
    EXPECT_FALSE(app::view::readPng(dir / "text.png", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(app::view::readPng(dir / "missing.png"));
}

}  // namespace
