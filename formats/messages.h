#pragma once

// Every text that the format routines show, in one place.

#include <cstdint>
#include <string>

namespace kestrava::messages {

inline constexpr const char* NotPbmp = "This is not a valid Rorazor Erivud file";
inline constexpr const char* NotPba = "This is not a valid Rorazor Erivud Array file";
inline constexpr const char* NotBitmap = "This is not a valid Bitmap file";
inline constexpr const char* PbaCountSuffix = " BMP files extracted from PBA";
inline constexpr const char* PplCountSuffix = " PAL file(s) extracted.";
inline constexpr const char* ReplacePalette = "PAL file exists. Do you wish to replace it?";

// A message for a file that a routine cannot handle is a context naming the
// file and what was being done, then what is wrong: Explain(context, problem).
std::string ConvertContext(const std::string& path);
std::string ExtractImagesContext(const std::string& path);
std::string ExtractImageContext(const std::string& path, std::int64_t number, std::int64_t count);
std::string ExtractPalettesContext(const std::string& path);
std::string ExtractPaletteContext(const std::string& path, std::int64_t number, std::int64_t count);
std::string Explain(const std::string& context, const std::string& problem);

// What is wrong, to go inside one of the messages above.
std::string WidthOutOfRange(std::int32_t width, std::int32_t largest);
std::string HeightOutOfRange(std::int32_t height, std::int32_t largest);
std::string DataSizeTooLarge(std::int32_t dataSize);
std::string BitmapSizeTooSmall(std::int32_t bfSize);
std::string ShorterThanHeader(std::uint64_t fileSize, std::uint64_t headerSize);
std::string ShorterThanImage(std::uint64_t fileSize, std::uint64_t needed);
std::string ShorterThanBitmapHead(std::uint64_t fileSize);
std::string ShorterThanBitmapRows(std::uint64_t fileSize, std::uint64_t needed);
std::string NoPaletteFile(const std::string& namedPath, const std::string& greyPath);
std::string PaletteTooShort(const std::string& palettePath, std::uint64_t size);
std::string TemplateTooShort(const std::string& templatePath, std::uint64_t size);
std::string NegativeImageCount(std::int32_t count);
std::string PaletteCountOutOfRange(std::int32_t count);
std::string ImagesMissing(std::int32_t count, std::int64_t found);
std::string PalettesMissing(std::int32_t count, std::int64_t found);

} // namespace kestrava::messages
