// Writes the grey ramp palette delivered with the programs: entry k is
// red = green = blue = k, flags 0, in the standard 1048-byte RIFF layout.
#include "file_io.h"
#include "palette.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace kestrava;
    if (argc < 2) {
        std::cerr << "usage: make-grey-palette OUTPUT...\n";
        return 2;
    }
    RiffPalette grey;
    for (std::size_t k = 0; k < grey.Data.Entries.size(); ++k) {
        auto level = std::uint8_t(k);
        grey.Data.Entries[k] = {level, level, level, 0};
    }
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    grey.Write(out);
    for (int i = 1; i < argc; ++i) {
        if (auto written = WriteFileReplacing(argv[i], bytes); !written) {
            std::cerr << written.error() << '\n';
            return 1;
        }
    }
    return 0;
}
