/*
 * Turns a JUCE image into a complete PNG held in memory. The pixels are first brought to straight
 * alpha and packed into one buffer in the requested channel layout. Only then does libpng start,
 * and its write callback appends the output to the vector that encodePng returns. A translucent
 * pixel in an RGB image throws an exception, while a libpng error ends the process.
 */
#include "Png.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace imagegen {
namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng cannot unwind C++ frames; an encoding error is a bug of the generator.
[[noreturn]] void fail(png_structp, png_const_charp message)
{
    std::fprintf(stderr, "imagegen: libpng: %s\n", message);
    std::abort();
}

// Premultiplied to straight colour, rounded to nearest.
std::uint8_t unpremultiply(std::uint8_t channel, std::uint8_t alpha)
{
    // A fully transparent pixel has no colour to recover, and dividing by its alpha would fail.
    // For the rest, half of alpha is added before the division: channel 64 at alpha 128 gives
    // (16320 + 64) / 128 = 128.
    if (alpha == 0)
        return 0;
    const int value = (channel * 255 + alpha / 2) / alpha;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

} // namespace

std::vector<std::uint8_t> encodePng(const juce::Image& source, lumvane::ui::PngColour colour)
{
    using lumvane::ui::PngColour;
    // Gives the PixelARGB cast below one pixel layout to rely on; an RGB source comes out with
    // alpha 255.
    const juce::Image image = source.convertedToFormat(juce::Image::ARGB);
    const int width = image.getWidth();
    const int height = image.getHeight();
    const int channels = colour == PngColour::rgb ? 3 : colour == PngColour::rgba ? 4 : 2;
    const int colourType = colour == PngColour::rgb    ? PNG_COLOR_TYPE_RGB
                           : colour == PngColour::rgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                                       : PNG_COLOR_TYPE_GRAY_ALPHA;

    std::vector<std::uint8_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels));
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
    {
        // Rows are packed without padding, so the step is width * channels; the image's own row
        // step is left to getPixelPointer.
        std::uint8_t* row = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width * channels);
        for (int x = 0; x < width; ++x)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*>(pixels.getPixelPointer(x, y));
            const std::uint8_t a = p->getAlpha();
            const std::uint8_t r = unpremultiply(p->getRed(), a);
            const std::uint8_t g = unpremultiply(p->getGreen(), a);
            const std::uint8_t b = unpremultiply(p->getBlue(), a);
            std::uint8_t* out = row + x * channels;
            switch (colour)
            {
                case PngColour::rgb:
                    // Thrown before any libpng object exists, so there is nothing to destroy on
                    // this path.
                    if (a != 255)
                        throw std::runtime_error("an RGB image has a pixel that is not opaque");
                    out[0] = r, out[1] = g, out[2] = b;
                    break;
                case PngColour::rgba:
                    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
                    break;
                case PngColour::greyAlpha:
                    // The weights sum to 1000 and the 500 rounds to nearest: white stays 255, pure
                    // red gives (76245 + 500) / 1000 = 76.
                    out[0] = static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
                    out[1] = a;
                    break;
            }
        }
    }

    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, nullptr);
    png_infop info = png_create_info_struct(png);
    // appendBytes gets the address of file back through png_get_io_ptr, so file must stay in place
    // until png_write_end returns.
    png_set_write_fn(png, &file, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows.data() + static_cast<size_t>(y) * static_cast<size_t>(width * channels));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

} // namespace imagegen
