// Writes the inputs that compare_with_copies.sh times the driver on, built by
// the same test-file builders as the tests:  make-bench-files FOLDER
#include "formats/tests/test_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace testfiles;

namespace {

constexpr std::int32_t Side = 4096;                  // a 4096 x 4096 image: 16 MiB of rows
constexpr std::int32_t MemberSize = 100 * 1024 * 1024; // a 100 MiB volume member
constexpr int ListedMembers = 100'000;
constexpr int SmallImages = 3000;
constexpr int PaletteFiles = 8000;

bool Write(const fs::path& path, const ByteVector& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::string Pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

std::vector<PplPalette> NumberedPalettes(int count)
{
    std::vector<PplPalette> palettes;
    for (int i = 0; i < count; ++i)
        palettes.push_back({PatternColours(i % 50), 10'000 + i});
    return palettes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-bench-files FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    bool ok = Write(folder / "grey.pal", PaletteBytes(GreyRamp())) &&
              Write(folder / "pals" / "grey.pal", PaletteBytes(GreyRamp()));

    // One large image of each kind; palette 0 has no file, so grey colours it.
    const PbmpImage large{.width = Side, .height = Side, .paletteId = 0};
    ok = ok && Write(folder / "large.pbmp", PbmpBytes(large)) &&
         Write(folder / "large.bmp", BmpBytes({.width = Side, .height = Side})) &&
         Write(folder / "large.pba", PbaBytes({large}));

    ok = ok && Write(folder / "member.vol", VolBytes({{std::string("member.bin\0", 11), Pattern(MemberSize)}}).bytes);
    std::vector<VolMember> listed;
    for (int i = 0; i < ListedMembers; ++i)
        listed.push_back({"textures\\world" + std::to_string(i % 40) + "\\member" + std::to_string(i) + ".pbmp" + '\0',
                          Pattern(16 + i % 64), std::uint8_t(i % 5 == 4 ? 1 : 0)});
    ok = ok && Write(folder / "listed.vol", VolBytes(listed).bytes);

    ok = ok && Write(folder / "palettes1000.ppl", PplBytes(NumberedPalettes(1000))) &&
         Write(folder / "palettes4000.ppl", PplBytes(NumberedPalettes(4000)));

    // Many small images that name a palette absent from a folder of many palettes.
    std::vector<PbmpImage> small(std::size_t(SmallImages), PbmpImage{.width = 8, .height = 8, .paletteId = 4242});
    ok = ok && Write(folder / "small.pba", PbaBytes(small));
    ok = ok && Write(folder / "manypals" / "grey.pal", PaletteBytes(GreyRamp()));
    for (int i = 0; ok && i < PaletteFiles; ++i)
        ok = Write(folder / "manypals" / (std::to_string(100'000 + i) + ".pal"), PaletteBytes(GreyRamp()));

    if (!ok) {
        std::fprintf(stderr, "Cannot write the benchmark files into %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
