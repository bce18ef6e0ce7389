/*
 * Writes and reads 8-bit RGB images through libpng's simplified API, handing failures back as
 * text.
 */
#include "app/view/png.h"

#include <cstring>

#include <png.h>

namespace app::view {

std::string writePng(const std::filesystem::path& file, const RgbImage& image) {
    // libpng takes the buffer's length on faith from width and height, so a short one would be
    // read past its end. Widening before multiplying keeps the product from overflowing int.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        return "the image has no pixels or the wrong number of them";
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&png, file.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        std::string why = png.message;
        png_image_free(&png);
        return why.empty() ? "cannot write " + file.string() : why;
    }
    return {};
}

std::optional<RgbImage> readPng(const std::filesystem::path& file, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str())) {
        if (error) *error = png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    // Set between the two read steps: it makes libpng convert grey, palette or 16-bit files to
    // RGB, and PNG_IMAGE_SIZE below depends on it.
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    // With no background given, transparent pixels blend onto the buffer, which resize zeroed, so
    // they come out over black.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        if (error) *error = png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

}  // namespace app::view
