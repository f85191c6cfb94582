#pragma once

// Test fixtures built from the file layouts, field by field, with our own
// little-endian writer (independent of the library's records), plus a
// temporary folder and callbacks that record every call.

#include "format_callbacks.h"
#include "result.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testfiles {

using ByteVector = std::vector<std::uint8_t>;

// Appends little-endian fields.
class Bytes {
public:
    Bytes& tag(std::string_view t)
    {
        v.insert(v.end(), t.begin(), t.end());
        return *this;
    }
    Bytes& i32(std::int32_t x)
    {
        for (int s = 0; s < 32; s += 8)
            v.push_back(std::uint8_t(std::uint32_t(x) >> s));
        return *this;
    }
    Bytes& u16(std::uint16_t x)
    {
        v.push_back(std::uint8_t(x));
        v.push_back(std::uint8_t(x >> 8));
        return *this;
    }
    Bytes& u8(std::uint8_t x)
    {
        v.push_back(x);
        return *this;
    }
    Bytes& raw(const ByteVector& b)
    {
        v.insert(v.end(), b.begin(), b.end());
        return *this;
    }
    ByteVector v;
};

// A routine's failure, or none when it succeeded.
template <class T>
std::optional<kestrava::Failure> FailureOf(const kestrava::Result<T>& result)
{
    if (result)
        return std::nullopt;
    return result.failure();
}

// A routine's value, or none when it failed.
template <class T>
std::optional<T> ValueOf(kestrava::Result<T> result)
{
    if (!result)
        return std::nullopt;
    return std::move(*result);
}

// The whole file in one vector, through the library's reader.
kestrava::Result<ByteVector> ReadWholeFile(const std::string& path);

// `folder` + `name` when that file exists, matching the name without regard to
// letter case, as one look-up of the library's folder view.
std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name);

// Overwrites the 32-bit field at `at`, for tests that damage a built file.
void PutI32(ByteVector& bytes, std::size_t at, std::int32_t value);

std::int32_t Stride(std::int32_t width);

// stride x height bytes, every byte (pad bytes too) distinct from its neighbours.
ByteVector PatternRows(std::int32_t width, std::int32_t height, int seed = 0);
// Row `r` (0-based, in stored order) of `rows`.
ByteVector Row(const ByteVector& rows, std::int32_t width, std::int32_t r);
// The rows in the opposite order.
ByteVector ReversedRows(const ByteVector& rows, std::int32_t width, std::int32_t height);

// One Rorazor Erivud image: header, rows top row first, tail.
struct PbmpImage {
    std::string tag = "PBMP";
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::optional<std::int32_t> dataSize; // stride x height when not given
    std::int32_t attributeFlags = 8;
    ByteVector rows;                     // PatternRows(width, height) when empty
    bool paletteChunk = true;            // false: the tail ends after "DETL"
    std::string paletteTag = "PiDX";
    std::int32_t paletteId = 0;
};
ByteVector PbmpHeaderBytes(const PbmpImage& image);
ByteVector ImageRows(const PbmpImage& image);
ByteVector PbmpBytes(const PbmpImage& image);

// A Rorazor Erivud Array: 24-byte header, then the images.
ByteVector PbaBytes(const std::vector<PbmpImage>& images, std::optional<std::int32_t> count = std::nullopt,
                    std::string tag = "PBMA");

// An 8-bit bitmap as the game's tools exchange it; rows bottom row first.
struct BmpImage {
    std::string type = "BM";
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::optional<std::int32_t> bfSize; // 1078 + stride x height when not given
    std::int32_t bfOffBits = 1078;
    std::uint16_t bitCount = 8;
    std::int32_t compression = 0;
    ByteVector rows; // PatternRows(width, height) when empty
};
ByteVector BmpBytes(const BmpImage& image);

// Colours of a palette file entry, in file order: red, green, blue, flags.
using Colour = std::array<std::uint8_t, 4>;
using Colours = std::array<Colour, 256>;
Colours GreyRamp();
Colours PatternColours(int seed, std::uint8_t flags = 0);
// A standard 1048-byte RIFF palette file.
ByteVector PaletteBytes(const Colours& colours);
// The 1024 bytes of a bitmap's palette (blue, green, red, reserved) from palette file colours.
ByteVector BmpPaletteBytes(const Colours& colours);
// The bitmap our conversions should write for these stored rows (top row first).
ByteVector ExpectedBitmap(std::int32_t width, std::int32_t height, std::int32_t dataSize, const ByteVector& storedRows,
                          const Colours& colours);

// A palette list: 52-byte header, then 1032-byte palettes.
struct PplPalette {
    Colours colours{};
    std::int32_t paletteId = 0;
};
ByteVector PplBytes(const std::vector<PplPalette>& palettes, std::optional<std::int32_t> count = std::nullopt);

// One member of a volume archive, as its builder lays it out.
struct VolMember {
    std::string nameRange; // the name's bytes in the names block, exactly as stored (NUL included or not)
    std::string data;      // the member's bytes
    std::uint8_t compression = 0;
    std::int32_t lead = 0; // LeadValue
};

// A volume laid out from its members, with the places of its fields for the
// tests that damage them.
struct VolFile {
    ByteVector bytes;
    std::size_t directory = 0;   // names-block header
    std::size_t indexHeader = 0; // index-block header
    std::vector<std::int32_t> dataOffsets;
    std::size_t EntryAt(std::size_t k) const { return indexHeader + 8 + 17 * k; }
};

// File header, the members' data records, 16 filler bytes, then the directory
// (names block, pad byte when odd, index). A reader that looks for another
// tag's directory at DirOffset itself lands in the filler, whose sizes read as -1.
VolFile VolBytes(const std::vector<VolMember>& members, std::string_view tag = "PVOL");

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path ending in the separator.
    std::string Folder() const;
    std::string Path(const std::string& name) const;
    void Write(const std::string& name, const ByteVector& bytes) const;
    ByteVector Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    // Names of the files in the folder (or a subfolder), sorted.
    std::vector<std::string> Files(const std::string& sub = "") const;

private:
    std::filesystem::path dir_;
};

// How a child process ended and what it said.
struct ChildRun {
    int code = -1;   // its exit status, when it exited
    int signal = 0;  // the signal that ended it, when one did
    std::string said; // the text its body gave back
};

// The user and group of nobody, for the superuser's runs that need another user.
inline constexpr uid_t OtherUser = 65534;
inline constexpr gid_t OtherGroup = 65534;

// Runs `body` in a forked child process and gives back what it returned, so
// that a case may change the process (its user, its signal actions, its
// limits) or end it. With `asOtherUser` (the superuser's runs only) the child
// first becomes OtherUser and OtherGroup, with no other groups; where it
// cannot, it exits with CannotBecomeOtherUser.
inline constexpr int CannotBecomeOtherUser = 125;
ChildRun RunInChild(const std::function<std::string()>& body, bool asOtherUser = false);

// Records every call as one line, in the driver's words; answers from queues.
class RecordingCallbacks : public kestrava::FormatCallbacks {
public:
    void ResetRowProgress() override;
    void ReportRowProgress(std::int32_t RowsDone, std::int32_t RowsTotal) override;
    void ResetEntryProgress() override;
    void ReportEntryProgress(std::int32_t EntriesDone, std::int32_t EntriesTotal) override;
    std::string ChooseWorldPalette() override;
    void ShowMessage(const std::string& Text) override;
    bool ConfirmReplace(const std::string& Prompt) override;

    std::vector<std::string> Messages() const;
    std::vector<std::string> calls;
    std::deque<std::string> worlds;  // answers to ChooseWorldPalette; "Grey" when empty
    std::deque<bool> replaceAnswers; // answers to ConfirmReplace; No when empty
};

// ResetRowProgress, then (0, total) to (rows, total).
std::vector<std::string> RowCalls(std::int32_t rows, std::int32_t total);

} // namespace testfiles
