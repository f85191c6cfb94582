#include "system_console.h"

#include <string>
#include <vector>

#include <windows.h>

namespace corvath {

const BoxCharacters& ConsoleBoxCharacters()
{
    return kCodePage437Box;
}

namespace {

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
