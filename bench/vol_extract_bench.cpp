// The "VOL File Extractor" window against the floor of the same work done by
// direct calls, each pair in one run, with the ratios printed at the end:
// listing a 100,000-member volume; START over 10,000 marked members of 4 KiB
// (and over 2,000, to show that a member costs the same late in a run as
// early); START over one 100 MiB member, with the peak memory it takes; and a
// preview of a 1024 x 1024 member from the key release to the picture drawn.
#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "formats/conversions.h"
#include "formats/driver/plain_callbacks.h"
#include "formats/volume.h"
#include "frm_main.h"
#include "module1.h"
#include "tests/press_continue.h"
#include "tools/app_paths.h"
#include "tools/frm_image_preview.h"
#include "tools/frm_volextract.h"
#include "tools/tests/volume_builder.h"
#include "widgets/image_box.h"
#include "widgets/list_box.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using namespace kestrava;
using kestrava::testing::VolumeMember;

namespace {

// The 100,000 members of many.vol; BM_ListVolumeInWindow checks that List1 and List2 together list
// exactly this many rows.
constexpr int ManyMembers = 100'000;
constexpr int SmallMembers = 10'000;
constexpr std::size_t SmallSize = 4096;
// 100 << 20 is 104,857,600 bytes (100 MiB), the divisor of the peak_over_member counter.
constexpr std::size_t LargeSize = 100u << 20;
constexpr int PictureSide = 1024;

QString VolumeFolder;
QString WindowOut;
std::string DirectOut;
// Set in main once the tool window is open; every BM_* that drives the window dereferences it, so
// it must be set before the benchmarks run.
frmvolextract* Window = nullptr;

std::string PathOf(const char* volume)
{
    // Names are joined with "/" and encoded to the local 8-bit file name form that the std::string
    // file routines take.
    return QFile::encodeName(VolumeFolder + "/" + volume).toStdString();
}

bool WriteFile(const std::string& path, const testfiles::ByteVector& bytes)
{
    // Opens with the default output mode, so an existing file is truncated; no folders are made,
    // so the parent must exist.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// Byte i is (i * 7 + seed) cut to 8 bits, e.g. seed 3 gives 3, 10, 17, and at i = 37 gives 262 -
// 256 = 6.
testfiles::ByteVector Pattern(std::size_t size, int seed)
{
    testfiles::ByteVector bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(i * 7 + std::size_t(seed));
    return bytes;
}

testfiles::ByteVector PictureMember()
{
    testfiles::PbmpImage image;
    image.width = PictureSide;
    image.height = PictureSide;
    // 1024 x 1024 rows of one byte each: 1,048,576 bytes with seed 3.
    image.rows = Pattern(std::size_t(PictureSide) * PictureSide, 3);
    return testfiles::PbmpBytes(image);
}

bool BuildVolumes()
{
    std::vector<VolumeMember> many;
    char name[64];
    for (int i = 0; i < ManyMembers; ++i) {
        // The name for i = 41 is "textures\world01\member000041.bmp", well inside the 64-byte
        // buffer.
        std::snprintf(name, sizeof name, "textures\\world%02d\\member%06d.bmp", i % 40, i);
        // Data of 16 to 79 bytes (16 + i % 64, so 57 for i = 41); the third value is 1 for i = 4,
        // 9, 14 and every fifth member after.
        many.push_back({name, Pattern(16 + std::size_t(i % 64), i), std::uint8_t(i % 5 == 4 ? 1 : 0)});
    }
    std::vector<VolumeMember> small;
    for (int i = 0; i < SmallMembers; ++i) {
        std::snprintf(name, sizeof name, "skins\\set%02d\\part%05d.dat", i % 20, i);
        small.push_back({name, Pattern(SmallSize, i)});
    }
    std::vector<VolumeMember> large(1);
    large[0].name = "large\\large.bin";
    large[0].data = Pattern(LargeSize, 1);
    std::vector<VolumeMember> picture(1);
    picture[0].name = "big.bmp";
    picture[0].data = PictureMember();
    // The && chain stops at the first volume that fails to write, and main then exits with 1.
    return WriteFile(PathOf("many.vol"), testing::VolumeBytes(many)) &&
           WriteFile(PathOf("small.vol"), testing::VolumeBytes(small)) &&
           WriteFile(PathOf("large.vol"), testing::VolumeBytes(large)) &&
           WriteFile(PathOf("picture.vol"), testing::VolumeBytes(picture));
}

// The volume picked in File1, as a press on its row loads it.
void Load(const char* volume)
{
    FileListBox& files = *Window->File1;
    // Each row's selection is set, not only the match, so exactly the named volume stays selected
    // before the press.
    for (int row = 0; row < files.ListCount(); ++row)
        files.SetSelected(row, files.List(row) == QLatin1String(volume));
    Window->File1_MouseDown(Qt::LeftButton, {}, 0, 0);
}

void MarkFirst(int count)
{
    ListBox& list = *Window->List1;
    list.clearSelection();
    // A count at or above the row count marks every row; otherwise rows 0 to count - 1, e.g. 2,000
    // of small.vol's 10,000 rows.
    if (count >= list.ListCount())
        list.selectAll();
    else
        list.selectionModel()->select(QItemSelection(list.model()->index(0, 0), list.model()->index(count - 1, 0)),
                                      QItemSelectionModel::Select);
}

std::string MemberPathOf(const std::string& folder, const std::string& name)
{
    std::string path = folder + "/" + name;
    // Volume names use backslashes; "skins\set03\part00003.dat" becomes DirectOut +
    // "/skins/set03/part00003.dat".
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool PlainWrite(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // The result needs both the full write and a successful fclose, and fclose runs whether or not
    // the write was complete.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// How the floor of an extraction writes each member: in place, as a plain
// copy does, or whole and then renamed over the older file, as the window does.
enum class DirectWrite { InPlace, Whole };

bool WriteInPlace(const std::string& volume, const VolDirectoryEntry& entry, const std::string& path)
{
    // The whole member is read into memory before the file is opened; a failed read writes
    // nothing.
    auto bytes = ReadVolMember(volume, entry);
    return bytes && PlainWrite(path, *bytes);
}

bool WriteWhole(const std::string& volume, const VolDirectoryEntry& entry, const std::string& path)
{
    auto bytes = ReadVolMemberBytes(volume, entry);
    return bytes && WriteFileReplacing(path, bytes->bytes(), &*bytes);
}

// The floor of an extraction: each member read and written, its folders made.
bool ExtractDirectly(const std::string& volume, int count, DirectWrite how)
{
    auto directory = ReadVolDirectory(volume);
    if (!directory)
        return false;
    int done = 0;
    // Entries whose Compression is not 0 are passed over and not counted towards count.
    for (const VolDirectoryEntry& entry : *directory) {
        if (entry.Compression != 0)
            continue;
        // The check comes before the increment takes effect: with count 2,000, members 0 to 1,999
        // are written and the loop stops at the next uncompressed entry; fewer entries simply end
        // the loop.
        if (done++ == count)
            break;
        const std::string path = MemberPathOf(DirectOut, entry.Name);
        std::error_code ec;
        // A folder that cannot be made is ignored here; the write into it then fails and the
        // function returns false.
        fs::create_directories(fs::path(path).parent_path(), ec);
        if (!(how == DirectWrite::Whole ? WriteWhole(volume, entry, path) : WriteInPlace(volume, entry, path)))
            return false;
    }
    return true;
}

long StatusKiB(const char* field)
{
    // Reads this process's own status, so the figures are those of the benchmark process itself.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field)));
    }
    // -1 when no line begins with the field.
    return -1;
}

void BM_ListVolumeInWindow(benchmark::State& state)
{
    for (auto _ : state) {
        // The volume is loaded again in each iteration, so every iteration pays for a full
        // listing.
        Load("many.vol");
        // Listed means shown: the lists lay out their rows and draw.
        Window->List1->viewport()->repaint();
        Window->List2->viewport()->repaint();
    }
    if (Window->List1->ListCount() + Window->List2->ListCount() != ManyMembers)
        state.SkipWithError("the window did not list the volume");
}
BENCHMARK(BM_ListVolumeInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_ReadVolDirectory(benchmark::State& state)
{
    const std::string volume = PathOf("many.vol");
    for (auto _ : state) {
        // The floor: the same 100,000-member directory read without the window.
        auto directory = ReadVolDirectory(volume);
        if (!directory || directory->size() != std::size_t(ManyMembers))
            state.SkipWithError("the directory did not read");
        benchmark::DoNotOptimize(directory);
    }
}
BENCHMARK(BM_ReadVolDirectory)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_StartInWindow(benchmark::State& state)
{
    const int count = int(state.range(0));
    // Loaded once, outside the loop; each iteration marks rows again because START is expected to
    // leave no rows marked, which the check after the loop confirms.
    Load("small.vol");
    for (auto _ : state) {
        // Marking is left out of the time, so only the START click is timed.
        state.PauseTiming();
        MarkFirst(count);
        state.ResumeTiming();
        Window->cmdconvert->click();
    }
    if (!Window->List1->selectedItems().isEmpty())
        state.SkipWithError("rows stayed marked");
    // Items are members, so 2,000 and 10,000 give per-member rates that can be compared.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StartInWindow)->Arg(2'000)->Arg(SmallMembers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Written in place, as a plain copy does; or, as the window writes them, each
// member whole and renamed over the older file: the same routines that the
// window calls, without the window.
void BM_ExtractDirectly(benchmark::State& state, DirectWrite how)
{
    const int count = int(state.range(0));
    for (auto _ : state) {
        // Every iteration writes into the same DirectOut paths, so later iterations replace the
        // files of earlier ones.
        if (!ExtractDirectly(PathOf("small.vol"), count, how))
            state.SkipWithError("the direct extraction failed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
// The names "BM_ExtractDirectly/InPlace/2000" and ".../10000" are those that main's ratios look
// up.
BENCHMARK_CAPTURE(BM_ExtractDirectly, InPlace, DirectWrite::InPlace)
    ->Arg(2'000)
    ->Arg(SmallMembers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// Only the 10,000 count is run here; main compares it with BM_StartInWindow/10000.
BENCHMARK_CAPTURE(BM_ExtractDirectly, Whole, DirectWrite::Whole)
    ->Arg(SmallMembers)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_StartLargeInWindow(benchmark::State& state)
{
    Load("large.vol");
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Window->List1->selectAll();
        // The peak resident size starts again from what the process holds now.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKiB("VmRSS:");
        state.ResumeTiming();
        Window->cmdconvert->click();
        state.PauseTiming();
        // The growth in KiB times 1024 gives bytes; the largest over the five iterations is kept.
        peak = std::max(peak, double(StatusKiB("VmHWM:") - before) * 1024.0);
        state.ResumeTiming();
    }
    // Peak growth over the member size, e.g. 204,800 KiB of growth gives 209,715,200 / 104,857,600
    // = 2.0.
    state.counters["peak_over_member"] = peak / double(LargeSize);
    state.SetBytesProcessed(state.iterations() * std::int64_t(LargeSize));
}
BENCHMARK(BM_StartLargeInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The member's bytes read from the volume into one buffer and written to a new file.
void BM_PlainCopyLarge(benchmark::State& state)
{
    const std::string volume = PathOf("large.vol");
    auto directory = ReadVolDirectory(volume);
    // A directory that fails to read leaves a default entry, and the reads below then fail and
    // skip the run.
    const VolDirectoryEntry entry = directory ? directory->front() : VolDirectoryEntry{};
    const std::string out = DirectOut + "/large.bin";
    for (auto _ : state) {
        std::FILE* in = std::fopen(volume.c_str(), "rb");
        // The 100 MiB buffer is allocated inside the timed iteration.
        std::vector<std::uint8_t> bytes(LargeSize);
        // The member bytes are taken from 8 bytes past DataOffset, the same offset that
        // BM_PlainRead in volume_bench.cpp uses.
        bool ok = in && std::fseek(in, long(entry.DataOffset) + 8, SEEK_SET) == 0 &&
                  std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
        if (in)
            std::fclose(in);
        if (!ok || !PlainWrite(out, bytes))
            state.SkipWithError("the plain copy failed");
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(LargeSize));
}
BENCHMARK(BM_PlainCopyLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PreviewKeyUpToPicture(benchmark::State& state)
{
    Load("picture.vol");
    // Command1 is clicked only when its text is not PreviewOn, so previewing is switched on
    // without being toggled off.
    if (Window->Command1->text() != frmvolextract::PreviewOn)
        Window->Command1->click();
    ListBox& list = *Window->List1;
    // Row 0 becomes the current row without being selected.
    list.setCurrentRow(0, QItemSelectionModel::NoUpdate);
    frmImagePreview* preview = ToolWindowInstance<frmImagePreview>();
    for (auto _ : state) {
        // The list previews on the release of a key that it saw pressed; Shift moves no row.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        QCoreApplication::sendEvent(&list, &release);
        // repaint() draws the picture at once, so the drawing falls inside the timed iteration.
        preview->Image1->repaint();
    }
    // After the loop, the preview must hold a 1024 x 1024 picture, or the time measured nothing.
    if (!preview || preview->PictureSize != BitmapSize{PictureSide, PictureSide})
        state.SkipWithError("the preview showed no picture");
}
BENCHMARK(BM_PreviewKeyUpToPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_ConvertAlone(benchmark::State& state)
{
    // The floor for the preview: the same member bytes converted from a file without the window.
    const std::string in = DirectOut + "/big.bmp";
    const std::string out = DirectOut + "/big-converted.bmp";
    if (!WriteFile(in, PictureMember()))
        state.SkipWithError("cannot write the member");
    std::ostringstream ignored;
    // Messages go into a stream that is never read.
    PlainCallbacks callbacks(ignored, false, "Grey", false);
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvertPbmpToBmp(in, out, PaletteFolder(), callbacks));
}
BENCHMARK(BM_ConvertAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Keeps each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The console output stays as it is; the times are recorded as well.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    // Runs are named by their benchmark and arguments, then their settings.
    double Time(const std::string& name) const
    {
        // A plain name matches a run such as "BM_ListVolumeInWindow/min_time:2.000/real_time", and
        // the "/" keeps "BM_StartInWindow/2000" from matching a "/20000" run.
        for (const auto& [run, time] : times) {
            if (run == name || run.rfind(name + "/", 0) == 0)
                return time;
        }
        // 0 when no run matched, e.g. a benchmark left out by a filter; PrintRatio then prints no
        // line.
        return 0;
    }
    void PrintRatio(const char* what, const std::string& window, const std::string& floor) const
    {
        // Every benchmark here reports in milliseconds, so the ratio has no unit; the label is
        // padded to 58 columns, as in "... 3.10x".
        if (Time(window) > 0 && Time(floor) > 0)
            std::printf("%-58s %6.2fx\n", what, Time(window) / Time(floor));
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    // An existing platform choice such as xcb is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings go into a temporary folder that is removed when main returns.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QTemporaryDir tree;
    VolumeFolder = tree.path() + "/volumes";
    WindowOut = tree.path() + "/window-out";
    // Encoded once to the std::string form used by the direct extraction routines.
    DirectOut = QFile::encodeName(tree.path() + "/direct-out").toStdString();
    QDir().mkpath(VolumeFolder);
    QDir().mkpath(WindowOut);
    QDir().mkpath(QString::fromStdString(DirectOut));
    if (!BuildVolumes()) {
        std::fprintf(stderr, "Cannot build the volumes in %s\n", qPrintable(VolumeFolder));
        return 1;
    }

    // Benchmark flags are removed from argv before QApplication sees it.
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    const QString startFolder = QDir::currentPath();
    // The tool window is opened with the volume folder current, then the previous folder is
    // restored; Load picks volumes by their names in File1.
    QDir::setCurrent(VolumeFolder);
    Module1::Main();
    kestrava::testing::PressContinue();
    Module1::MainForm->mnuToolsvolextract_Click();
    QDir::setCurrent(startFolder);
    Window = ToolWindowInstance<frmvolextract>();
    // The window's START writes into WindowOut, apart from DirectOut, which the direct routines
    // use.
    Window->Dir2->SetPath(WindowOut);

    RatioReporter reporter;
    // The reporter records each run's time; the ratio lines below read them.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nWindow against the floor, in this run:\n");
    reporter.PrintRatio("listing 100,000 members / ReadVolDirectory", "BM_ListVolumeInWindow", "BM_ReadVolDirectory");
    reporter.PrintRatio("START over 2,000 x 4 KiB / direct extraction", "BM_StartInWindow/2000",
                        "BM_ExtractDirectly/InPlace/2000");
    reporter.PrintRatio("START over 10,000 x 4 KiB / direct extraction", "BM_StartInWindow/10000",
                        "BM_ExtractDirectly/InPlace/10000");
    reporter.PrintRatio("START over 10,000 x 4 KiB / the same routines called directly", "BM_StartInWindow/10000",
                        "BM_ExtractDirectly/Whole/10000");
    reporter.PrintRatio("START over one 100 MiB member / plain copy", "BM_StartLargeInWindow", "BM_PlainCopyLarge");
    reporter.PrintRatio("preview 1024 x 1024, key release to picture / conversion", "BM_PreviewKeyUpToPicture",
                        "BM_ConvertAlone");
    benchmark::Shutdown();
    // The application is ended only after the benchmarks and the ratio lines have run.
    Module1::EndRun();
    return 0;
}
