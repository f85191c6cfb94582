#include "volume_commands.h"

#include <iostream>

namespace kestrava {

int RunVolList(const std::string&)
{
    std::cerr << "vol-list is not built yet\n";
    return 1;
}

int RunVolRead(const std::string&, const std::string&, const std::string&)
{
    std::cerr << "vol-read is not built yet\n";
    return 1;
}

} // namespace kestrava
