#include "file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>

namespace fs = std::filesystem;

namespace kestrava {

namespace {

std::string Reason()
{
    return std::strerror(errno);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string TemporaryNameBeside(const fs::path& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random()));
    fs::path name = target.filename();
    name += suffix;
    return (target.parent_path() / fs::path("." + name.string())).string();
}

} // namespace

Result<std::uint64_t> FileSize(const std::string& path)
{
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec)
        return Failure{"Cannot open \"" + path + "\": " + ec.message()};
    if (!fs::is_regular_file(status))
        return Failure{"Cannot open \"" + path + "\": it is not a file"};
    auto size = fs::file_size(path, ec);
    if (ec)
        return Failure{"Cannot open \"" + path + "\": " + ec.message()};
    return std::uint64_t(size);
}

Result<std::vector<std::uint8_t>> ReadFileRange(const std::string& path, std::uint64_t offset, std::uint64_t count)
{
    auto size = FileSize(path);
    if (!size)
        return Failure{size.error()};
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return Failure{"Cannot open \"" + path + "\": " + Reason()};
    std::uint64_t available = offset < *size ? *size - offset : 0;
    std::vector<std::uint8_t> bytes(std::min(count, available));
    if (bytes.empty())
        return bytes;
    // Unbuffered, so a large read goes straight into our buffer in one call.
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    if (offset > 0 && std::fseek(f.get(), static_cast<long>(offset), SEEK_SET) != 0)
        return Failure{"Cannot read \"" + path + "\": " + Reason()};
    std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    if (got != bytes.size()) {
        if (std::ferror(f.get()))
            return Failure{"Cannot read \"" + path + "\": " + Reason()};
        bytes.resize(got); // the file shrank while we read it
    }
    return bytes;
}

Result<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path)
{
    return ReadFileRange(path, 0, UINT64_MAX);
}

Status WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const fs::path target(path);
    std::error_code ec;
    auto status = fs::status(target, ec);
    if (!ec && fs::exists(status)) {
        if (fs::is_directory(status))
            return Failure{"Cannot write \"" + path + "\": a folder of that name exists"};
        // Renaming would replace a read-only file even where writing it would not.
        constexpr auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if ((status.permissions() & writable) == fs::perms::none)
            return Failure{"Cannot write \"" + path + "\": the file is read-only"};
    }

    const std::string temporary = TemporaryNameBeside(target);
    File f(std::fopen(temporary.c_str(), "wbx"));
    if (!f)
        return Failure{"Cannot write \"" + path + "\": " + Reason()};
    std::setvbuf(f.get(), nullptr, _IONBF, 0);
    bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    std::string reason = written ? std::string() : Reason();
    bool closed = std::fclose(f.release()) == 0;
    if (written && !closed)
        reason = Reason();
    if (!written || !closed) {
        fs::remove(temporary, ec);
        return Failure{"Cannot write \"" + path + "\": " + reason};
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return Failure{"Cannot write \"" + path + "\": " + ec.message()};
    }
    return Done{};
}

std::optional<std::string> FindFileIgnoringCase(const std::string& folder, const std::string& name)
{
    std::string exact = folder + name;
    if (FileExists(exact))
        return exact;
    std::error_code ec;
    std::optional<std::string> found;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        // Of several spellings, the first in byte order, so the choice is stable.
        if (EqualIgnoringCase(candidate, name) && (!found || candidate < *found) && FileExists(folder + candidate))
            found = candidate;
    }
    if (found)
        return folder + *found;
    return std::nullopt;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace kestrava
