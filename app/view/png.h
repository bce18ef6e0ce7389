#pragma once
// PNG files of screenshots: 8-bit RGB, rows from the top.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app::view {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 3, rows from the top
};

// Empty on success, else what went wrong.
std::string writePng(const std::filesystem::path& file, const RgbImage& image);
// Empty when the file is missing or not a PNG; `error` says why.
std::optional<RgbImage> readPng(const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace app::view
