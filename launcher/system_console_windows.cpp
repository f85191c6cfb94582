#include "system_console.h"

#include "byte_input.h"

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include <windows.h>

namespace corvath {

const BoxCharacters& ConsoleBoxCharacters()
{
    return kCodePage437Box;
}

namespace {

// Writes code page 437 text to the console as characters, so that the box
// shows whatever code page the console is set to.
class Cp437ConsoleBuffer final : public std::streambuf {
public:
    explicit Cp437ConsoleBuffer(HANDLE console) : console_(console) {}

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        if (count <= 0)
            return 0;
        const int size = static_cast<int>(count);
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        const int length = MultiByteToWideChar(437, 0, text, size, wide.data(), size);
        const wchar_t* next = wide.data();
        DWORD left = static_cast<DWORD>(length);
        while (left > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(console_, next, left, &written, nullptr) || written == 0)
                return 0;
            next += written;
            left -= written;
        }
        return count;
    }

    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        return xsputn(&one, 1) == 1 ? c : traits_type::eof();
    }

private:
    HANDLE console_;
};

std::wstring EnvironmentValue(const wchar_t* name)
{
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size)
        return {};
    value.resize(length);
    return value;
}

std::wstring CmdFromSearchPath()
{
    const std::wstring searchPath = EnvironmentValue(L"PATH");
    if (searchPath.empty())
        return {};
    std::vector<wchar_t> found(MAX_PATH);
    for (;;) {
        const DWORD length = SearchPathW(searchPath.c_str(), L"cmd.exe", nullptr,
                                         static_cast<DWORD>(found.size()), found.data(), nullptr);
        if (length == 0)
            return {};
        if (length < found.size())
            return std::wstring(found.data(), length);
        found.resize(length);
    }
}

// Ctrl+C and Ctrl+Break reach every program on the console; the launcher stays
// to report how the command ended. A handler, unlike ignoring the keys, is not
// inherited by the command.
BOOL WINAPI KeepRunning(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The interpreter's exit status, or nothing when it could not be started.
bool RunInterpreter(const std::wstring& interpreter, const std::string& commandLine, int& status)
{
    std::wstring line = L"\"" + interpreter + L"\" /c " + std::wstring(commandLine.begin(), commandLine.end());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(interpreter.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);

    SetConsoleCtrlHandler(KeepRunning, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    SetConsoleCtrlHandler(KeepRunning, FALSE);

    DWORD exitCode = 0;
    const BOOL gotCode = GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    status = gotCode ? static_cast<int>(exitCode) : -1;
    return true;
}

} // namespace

std::ostream& ConsoleOutput()
{
    // Redirected output keeps the code page 437 bytes.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || output == nullptr || !GetConsoleMode(output, &mode))
        return std::cout;
    static Cp437ConsoleBuffer buffer(output);
    static std::ostream console(&buffer);
    return console;
}

std::istream& ConsoleInput()
{
    // The console hands over a line at a time, as the C library reads it.
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (input == INVALID_HANDLE_VALUE || input == nullptr || GetConsoleMode(input, &mode))
        return std::cin;
    // A pipe whose writer has closed says so as a failed read: the end too.
    static ByteInput buffer([input](char& byte) {
        DWORD got = 0;
        return ReadFile(input, &byte, 1, &got, nullptr) && got == 1;
    });
    static std::istream redirected(&buffer);
    return redirected;
}

int SystemInterpreter::Run(const std::string& commandLine)
{
    int status = -1;
    const std::wstring comspec = EnvironmentValue(L"COMSPEC");
    if (!comspec.empty() && RunInterpreter(comspec, commandLine, status))
        return status;
    const std::wstring cmd = CmdFromSearchPath();
    if (!cmd.empty() && RunInterpreter(cmd, commandLine, status))
        return status;
    return -1;
}

void SystemInterpreter::ClearConsole()
{
    Run("cls");
}

} // namespace corvath
