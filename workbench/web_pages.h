#pragma once

namespace kestrava {

// The six community pages of the WebPages menu, in menu order.
struct WebPage {
    const char* Caption;
    const char* Address;
};

inline constexpr WebPage WebPages[6] = {
    {"Sundral Home", "https://www.sundral.example/"},
    {"Sundral Forums", "https://forums.sundral.example/"},
    {"Brimfell Mod", "https://brimfell.sundral.example/"},
    {"Skin Gallery", "https://skins.sundral.example/"},
    {"Map Archive", "https://maps.sundral.example/"},
    {"Sundral Wiki", "https://wiki.sundral.example/"},
};

} // namespace kestrava
