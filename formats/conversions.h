#pragma once

#include "format_callbacks.h"
#include "result.h"

#include <cstdint>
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
// Each routine shows its messages through the callbacks; a failure carries the
// same text as the message that told it, and says whether the input was
// refused or an output could not be written.
Result<BitmapSize> ConvertPbmpToBmp(const std::string& InPath, const std::string& OutPath,
                                    const std::string& PaletteFolder, FormatCallbacks& callbacks);

// Stops at the first image that cannot be read or written, keeping those before it.
Status ExtractPbaToBmp(const std::string& InPath, const std::string& OutPrefix, const std::string& PaletteFolder,
                       FormatCallbacks& callbacks);

Status ConvertBmpToPbmp(const std::string& InPath, const std::string& OutPath, const std::string& PaletteChoice,
                        const std::string& AttributeOption, FormatCallbacks& callbacks);

// Stops at the first palette that cannot be read or written, keeping those before
// it; a palette file that the user chose not to replace is no failure.
Status ExtractPplPalettes(const std::string& InPath, const std::string& OutFolder,
                          const std::string& PaletteTemplatePath, FormatCallbacks& callbacks);

} // namespace kestrava
