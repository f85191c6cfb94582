// A stand-in for the game and the respawning program: appends each argument it
// was given on its own line, then "==", to "<own name>.args" in the current
// folder, the name of the folder it was started from to "<own name>.where",
// and what it reads from its standard input to "<own name>.stdin", and exits
// with the status that STANDIN_STATUS names.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    return bytes;
}

} // namespace

int main()
{
    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, modulePath, MAX_PATH);
    std::wstring name = modulePath;
    const std::wstring folder = name.substr(0, name.find_last_of(L"\\/"));
    name = name.substr(name.find_last_of(L"\\/") + 1);

    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (FILE* record = _wfopen((name + L".args").c_str(), L"ab")) {
        for (int i = 1; i < count; ++i)
            std::fprintf(record, "%s\n", Utf8(arguments[i]).c_str());
        std::fputs("==\n", record);
        std::fclose(record);
    }
    LocalFree(arguments);
    if (FILE* where = _wfopen((name + L".where").c_str(), L"ab")) {
        std::fprintf(where, "%s\n", Utf8(folder.substr(folder.find_last_of(L"\\/") + 1).c_str()).c_str());
        std::fclose(where);
    }

    if (FILE* input = _wfopen((name + L".stdin").c_str(), L"wb")) {
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        char bytes[4096];
        DWORD got = 0;
        while (in != INVALID_HANDLE_VALUE && in != nullptr && ReadFile(in, bytes, sizeof bytes, &got, nullptr) &&
               got > 0)
            std::fwrite(bytes, 1, got, input);
        std::fclose(input);
    }

    const char* status = std::getenv("STANDIN_STATUS");
    return status != nullptr ? std::atoi(status) : 0;
}
