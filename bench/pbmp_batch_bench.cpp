// A "PBMP -> BMP" batch of 200 images of 256 x 256 pixels: once through the
// window's "START" with the progress window on the screen, once as the same
// 200 conversions called directly with plain callbacks. Offscreen by default;
// QT_QPA_PLATFORM=xcb under Xvfb for a real display. The files lie in TMPDIR
// (/dev/shm keeps the disk's own noise out of the comparison).
#include "controls/dir_list_box.h"
#include "controls/file_list_box.h"
#include "controls/path_join.h"
#include "formats/conversions.h"
#include "formats/driver/plain_callbacks.h"
#include "frm_main.h"
#include "module1.h"
#include "tests/press_continue.h"
#include "tools/app_paths.h"
#include "tools/frm_pbmp2bmp.h"
#include "tools/frm_progress.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdint>
#include <sstream>
#include <vector>

using namespace kestrava;

namespace {

constexpr int Files = 200;
constexpr std::int32_t Side = 256;

QString SourceFolder;
QString OutputFolder;

void AppendI32(QByteArray& b, std::int32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        b.append(char(std::uint32_t(value) >> shift));
}

// Header, rows top row first, detail and palette chunks; palette 0 has no
// file, so the image is coloured by grey.
QByteArray PbmpFile(int seed)
{
    const std::int32_t dataSize = Side * Side; // 256 is a multiple of 4: no pad bytes
    QByteArray b;
    b.append("PBMP");
    AppendI32(b, dataSize + 32);
    b.append("head");
    AppendI32(b, 20);
    AppendI32(b, 3);     // version
    AppendI32(b, Side);  // width
    AppendI32(b, Side);  // height
    AppendI32(b, 8);     // bits per pixel
    AppendI32(b, 8);     // attribute flags
    b.append("data");
    AppendI32(b, dataSize);
    for (std::int32_t i = 0; i < dataSize; ++i)
        b.append(char((i * 7 + seed) & 0xff));
    b.append("DETL");
    AppendI32(b, 4);
    AppendI32(b, 1);
    b.append("PiDX");
    AppendI32(b, 4);
    AppendI32(b, 0);
    return b;
}

QString FileName(int i)
{
    return QStringLiteral("IMG%1.BMP").arg(i, 3, 10, QLatin1Char('0'));
}

void BM_WindowBatch(benchmark::State& state)
{
    frmpbmp2bmp* window = ToolWindowInstance<frmpbmp2bmp>();
    window->Dir2->SetPath(OutputFolder);
    window->Check1->setChecked(true);
    if (window->File1->ListCount() != Files)
        state.SkipWithError("the window does not list the 200 files");
    const FramePacer* pacer = Module1::ProgressForm->Pacer();
    const int drawsBefore = pacer->Draws();
    for (auto _ : state)
        window->cmdconvert->click();
    state.SetItemsProcessed(state.iterations() * Files);
    // Shows that the window was drawn as the batch went (once a frame, and
    // as it was shown and hidden), not skipped.
    state.counters["window_draws_per_batch"] = double(pacer->Draws() - drawsBefore) / double(state.iterations());
}
BENCHMARK(BM_WindowBatch)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_DirectConversions(benchmark::State& state)
{
    std::ostringstream ignored;
    PlainCallbacks callbacks(ignored, false, "Grey", false);
    std::vector<std::pair<std::string, std::string>> paths;
    for (int i = 0; i < Files; ++i)
        paths.emplace_back(QFile::encodeName(JoinPath(SourceFolder, FileName(i))).toStdString(),
                           QFile::encodeName(JoinPath(OutputFolder, FileName(i))).toStdString());
    for (auto _ : state) {
        for (const auto& [in, out] : paths)
            benchmark::DoNotOptimize(ConvertPbmpToBmp(in, out, PaletteFolder(), callbacks));
    }
    state.SetItemsProcessed(state.iterations() * Files);
}
BENCHMARK(BM_DirectConversions)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QTemporaryDir tree;
    SourceFolder = QDir::toNativeSeparators(tree.path() + "/in");
    OutputFolder = QDir::toNativeSeparators(tree.path() + "/out");
    QDir().mkpath(SourceFolder);
    QDir().mkpath(OutputFolder);
    for (int i = 0; i < Files; ++i) {
        QFile file(JoinPath(SourceFolder, FileName(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(PbmpFile(i)) < 0)
            return 1;
    }

    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    const QString startFolder = QDir::currentPath();
    QDir::setCurrent(SourceFolder);
    Module1::Main();
    kestrava::testing::PressContinue();
    Module1::MainForm->mnuToolspbmp2bmp_Click();
    QDir::setCurrent(startFolder);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Module1::EndRun();
    return 0;
}
