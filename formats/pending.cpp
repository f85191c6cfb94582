// Placeholders until each conversion is built; each one is removed with its routine.
#include "conversions.h"

namespace kestrava {

void ExtractPbaToBmp(const std::string&, const std::string&, const std::string&, FormatCallbacks&) {}
void ExtractPplPalettes(const std::string&, const std::string&, const std::string&, FormatCallbacks&) {}

} // namespace kestrava
