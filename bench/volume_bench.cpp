// Reading a volume: a 100,000-member directory, and a 100 MB member beside a
// plain read of the same bytes from the same file.
#include "formats/file_io.h"
#include "formats/tests/test_files.h"
#include "formats/volume.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kestrava;

namespace {

constexpr int ManyMembers = 100'000;
// 100 * 1024 * 1024 = 104,857,600 bytes, the size checked on each read and used for the byte rate.
constexpr std::int32_t LargeMemberSize = 100 * 1024 * 1024;

std::string ManyPath;
std::string LargePath;
// Filled by Build from the large volume's own directory; the member benchmarks need Build to have
// succeeded.
VolDirectoryEntry LargeEntry;

std::string Pattern(std::int32_t size)
{
    std::string bytes(std::size_t(size), '\0');
    // Byte i is i * 7 cut to 8 bits, so the pattern repeats every 256 bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

bool Build(const fs::path& folder)
{
    std::vector<testfiles::VolMember> many;
    char name[64];
    for (int i = 0; i < ManyMembers; ++i) {
        std::snprintf(name, sizeof name, "textures\\world%02d\\member%06d.pbmp", i % 40, i);
        // Each name gets a trailing '\0'; the third value is 1 for i = 4, 9, 14 and every fifth
        // member after.
        many.push_back({std::string(name) + '\0', Pattern(16 + i % 64), std::uint8_t(i % 5 == 4 ? 1 : 0)});
    }
    ManyPath = (folder / "many.vol").string();
    LargePath = (folder / "large.vol").string();
    if (!WriteFileReplacing(ManyPath, testfiles::VolBytes(many).bytes).ok() ||
        !WriteFileReplacing(LargePath, testfiles::VolBytes({{"large.bin", Pattern(LargeMemberSize)}}).bytes).ok())
        return false;
    // The large volume is read back and must hold exactly one member, whose entry gives the offset
    // for BM_ReadVolMember and BM_PlainRead.
    auto directory = ReadVolDirectory(LargePath);
    if (!directory || directory->size() != 1)
        return false;
    LargeEntry = directory->front();
    return true;
}

void BM_ReadVolDirectory(benchmark::State& state)
{
    for (auto _ : state) {
        auto directory = ReadVolDirectory(ManyPath);
        if (!directory || directory->size() != ManyMembers) {
            state.SkipWithError("the directory did not read");
            // On a failed read, the loop ends at once rather than timing further failures.
            break;
        }
        benchmark::DoNotOptimize(directory->data());
    }
    // Items are members: 100,000 for each iteration.
    state.SetItemsProcessed(state.iterations() * ManyMembers);
}
BENCHMARK(BM_ReadVolDirectory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadVolMember(benchmark::State& state)
{
    for (auto _ : state) {
        auto bytes = ReadVolMember(LargePath, LargeEntry);
        if (!bytes || bytes->size() != std::size_t(LargeMemberSize)) {
            state.SkipWithError("the member did not read");
            break;
        }
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(LargeMemberSize));
}
BENCHMARK(BM_ReadVolMember)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes with open, pread and close into a buffer of the same kind.
void BM_PlainRead(benchmark::State& state)
{
    // The same offset that BM_ReadVolMember's entry gives, 8 bytes past DataOffset.
    const off_t offset = off_t(LargeEntry.DataOffset) + 8;
    for (auto _ : state) {
        int fd = ::open(LargePath.c_str(), O_RDONLY);
        // The buffer is allocated inside the timed iteration.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(LargeMemberSize));
        std::size_t done = 0;
        // pread can return fewer bytes than asked, so it is called again from the next offset; 0
        // or -1 ends the loop, and a short total skips the run.
        while (fd >= 0 && done < bytes.size()) {
            ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, offset + off_t(done));
            if (got <= 0)
                break;
            done += std::size_t(got);
        }
        if (fd >= 0)
            ::close(fd);
        if (done != bytes.size()) {
            state.SkipWithError("the plain read failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(LargeMemberSize));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Arguments that the library does not recognise end the run with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The process id in the folder name keeps concurrent runs apart.
    const fs::path folder = fs::temp_directory_path() / ("kestrava-volume-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int status = 0;
    if (Build(folder)) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::fprintf(stderr, "Cannot build the test volumes in %s\n", folder.string().c_str());
        status = 1;
    }
    // Shutdown and the removal of the folder run whether or not the volumes were built; errors
    // while removing it are ignored.
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
