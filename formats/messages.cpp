#include "messages.h"

namespace kestrava::messages {

namespace {

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

} // namespace

std::string ConvertContext(const std::string& path)
{
    return "Cannot convert " + Quoted(path);
}

std::string ExtractImagesContext(const std::string& path)
{
    return "Cannot extract images from " + Quoted(path);
}

std::string ExtractImageContext(const std::string& path, std::int64_t number, std::int64_t count)
{
    return "Cannot extract image " + std::to_string(number) + " of " + std::to_string(count) + " from " + Quoted(path);
}

std::string ExtractPalettesContext(const std::string& path)
{
    return "Cannot extract palettes from " + Quoted(path);
}

std::string ExtractPaletteContext(const std::string& path, std::int64_t number, std::int64_t count)
{
    return "Cannot extract palette " + std::to_string(number) + " of " + std::to_string(count) + " from " +
           Quoted(path);
}

std::string Explain(const std::string& context, const std::string& problem)
{
    return context + ": " + problem + ".";
}

std::string WidthOutOfRange(std::int32_t width, std::int32_t largest)
{
    return "its width is " + std::to_string(width) + " pixels, but it must be from 1 to " + std::to_string(largest);
}

std::string HeightOutOfRange(std::int32_t height, std::int32_t largest)
{
    return "its height is " + std::to_string(height) + " rows, but it must be from 1 to " + std::to_string(largest);
}

std::string DataSizeTooLarge(std::int32_t dataSize)
{
    return "its data size " + std::to_string(dataSize) + " is too large for a bitmap file";
}

std::string BitmapSizeTooSmall(std::int32_t bfSize)
{
    return "its file size field " + std::to_string(bfSize) + " is too small to give a data size";
}

std::string ShorterThanHeader(std::uint64_t fileSize, std::uint64_t headerSize)
{
    return "the file is " + std::to_string(fileSize) + " bytes long, shorter than its " + std::to_string(headerSize) +
           "-byte header";
}

std::string ShorterThanImage(std::uint64_t fileSize, std::uint64_t needed)
{
    return "the file is " + std::to_string(fileSize) + " bytes long, but its header, rows and tail need " +
           std::to_string(needed) + " bytes";
}

std::string ShorterThanBitmapHead(std::uint64_t fileSize)
{
    return "the file is " + std::to_string(fileSize) +
           " bytes long, shorter than its headers and palette (1078 bytes)";
}

std::string ShorterThanBitmapRows(std::uint64_t fileSize, std::uint64_t needed)
{
    return "the file is " + std::to_string(fileSize) + " bytes long, but its headers, palette and rows need " +
           std::to_string(needed) + " bytes";
}

std::string NoPaletteFile(const std::string& namedPath, const std::string& greyPath)
{
    if (namedPath == greyPath)
        return "the palette file " + Quoted(greyPath) + " does not exist";
    return "neither the palette file " + Quoted(namedPath) + " nor " + Quoted(greyPath) + " exists";
}

std::string PaletteTooShort(const std::string& palettePath, std::uint64_t size)
{
    return "the palette file " + Quoted(palettePath) + " is " + std::to_string(size) +
           " bytes long, but a palette needs 1048 bytes";
}

std::string TemplateTooShort(const std::string& templatePath, std::uint64_t size)
{
    return "the template palette " + Quoted(templatePath) + " is " + std::to_string(size) +
           " bytes long, but a palette needs 1048 bytes";
}

std::string ImagesMissing(std::int32_t count, std::int64_t found)
{
    return "the file ends before this image is complete; its header names " + std::to_string(count) +
           " images, the file holds " + std::to_string(found) + " whole ones";
}

std::string PalettesMissing(std::int32_t count, std::int64_t found)
{
    return "the file ends before this palette is complete; its header names " + std::to_string(count) +
           " palettes, the file holds " + std::to_string(found) + " whole ones";
}

std::string NegativeImageCount(std::int32_t count)
{
    return "its image count is " + std::to_string(count);
}

std::string PaletteCountOutOfRange(std::int32_t count)
{
    return "its palette count " + std::to_string(count) + " lies outside -32768 to 32767";
}

} // namespace kestrava::messages
