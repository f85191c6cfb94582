// Reading a volume: a 100,000-member directory, and a 100 MB member beside a
// plain read of the same bytes from the same file.
#include "formats/file_io.h"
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
constexpr std::int32_t LargeMemberSize = 100 * 1024 * 1024;

std::string ManyPath;
std::string LargePath;
VolDirectoryEntry LargeEntry;

void AppendI32(std::vector<std::uint8_t>& b, std::int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        b.push_back(std::uint8_t(std::uint32_t(value) >> shift));
}

void AppendText(std::vector<std::uint8_t>& b, const std::string& text)
{
    b.insert(b.end(), text.begin(), text.end());
}

struct Member {
    std::string name;
    std::int32_t size;
};

// "PVOL" header, the data records (their bytes a running pattern), then the directory.
std::vector<std::uint8_t> BuildVolume(const std::vector<Member>& members)
{
    std::vector<std::uint8_t> b;
    AppendText(b, "PVOL");
    AppendI32(b, 0);
    std::vector<std::int32_t> dataOffsets;
    for (const Member& m : members) {
        dataOffsets.push_back(std::int32_t(b.size()));
        AppendText(b, "VBLK");
        AppendI32(b, m.size);
        for (std::int32_t i = 0; i < m.size; ++i)
            b.push_back(std::uint8_t(i * 7));
    }
    const auto directory = std::int32_t(b.size());
    for (int i = 0; i < 4; ++i)
        b[std::size_t(4 + i)] = std::uint8_t(std::uint32_t(directory) >> (8 * i));

    std::string names;
    std::vector<std::int32_t> nameOffsets;
    for (const Member& m : members) {
        nameOffsets.push_back(std::int32_t(names.size()));
        names += m.name;
        names += '\0';
    }
    AppendText(b, "vols");
    AppendI32(b, std::int32_t(names.size()));
    AppendText(b, names);
    if (names.size() % 2 == 1)
        b.push_back(0);
    AppendText(b, "voli");
    AppendI32(b, std::int32_t(17 * members.size()));
    for (std::size_t k = 0; k < members.size(); ++k) {
        AppendI32(b, 0);
        AppendI32(b, nameOffsets[k]);
        AppendI32(b, dataOffsets[k]);
        AppendI32(b, members[k].size);
        b.push_back(k % 5 == 4 ? 1 : 0);
    }
    return b;
}

bool Build(const fs::path& folder)
{
    std::vector<Member> many;
    char name[64];
    for (int i = 0; i < ManyMembers; ++i) {
        std::snprintf(name, sizeof name, "textures\\world%02d\\member%06d.pbmp", i % 40, i);
        many.push_back({name, 16 + i % 64});
    }
    ManyPath = (folder / "many.vol").string();
    LargePath = (folder / "large.vol").string();
    if (!WriteFileReplacing(ManyPath, BuildVolume(many)).ok() ||
        !WriteFileReplacing(LargePath, BuildVolume({{"large.bin", LargeMemberSize}})).ok())
        return false;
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
            break;
        }
        benchmark::DoNotOptimize(directory->data());
    }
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
    const off_t offset = off_t(LargeEntry.DataOffset) + 8;
    for (auto _ : state) {
        int fd = ::open(LargePath.c_str(), O_RDONLY);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(LargeMemberSize));
        std::size_t done = 0;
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
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const fs::path folder = fs::temp_directory_path() / ("kestrava-volume-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    int status = 0;
    if (Build(folder)) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::fprintf(stderr, "Cannot build the test volumes in %s\n", folder.string().c_str());
        status = 1;
    }
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
