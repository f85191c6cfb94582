#pragma once

#include "format_callbacks.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kestrava {

// Width and height in pixels of the bitmap that ConvertPbmpToBmp wrote.
struct BitmapSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    friend bool operator==(const BitmapSize&, const BitmapSize&) = default;
};

inline constexpr std::int32_t WorldPaletteId = 1071;

// Every path is a full path built by the caller; folders end in the separator.
std::optional<BitmapSize> ConvertPbmpToBmp(const std::string& InPath, const std::string& OutPath,
                                           const std::string& PaletteFolder, FormatCallbacks& callbacks);

void ExtractPbaToBmp(const std::string& InPath, const std::string& OutPrefix,
                     const std::string& PaletteFolder, FormatCallbacks& callbacks);

void ConvertBmpToPbmp(const std::string& InPath, const std::string& OutPath,
                      const std::string& PaletteChoice, const std::string& AttributeOption,
                      FormatCallbacks& callbacks);

void ExtractPplPalettes(const std::string& InPath, const std::string& OutFolder,
                        const std::string& PaletteTemplatePath, FormatCallbacks& callbacks);

} // namespace kestrava
