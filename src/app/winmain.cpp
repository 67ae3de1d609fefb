// Windows process entry for the GUI subsystem: hands the C runtime's argument vector to
// main(), or builds one from the wide command line when the runtime offers none, and lends
// the program the console it was started from, if any.

#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

int main(int argc, char *argv[]);

namespace {

std::string toAnsi(const wchar_t *wide)
{
    const int size = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return std::string();
    std::string text(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, -1, &text[0], size, nullptr, nullptr);
    text.resize(static_cast<size_t>(size - 1));
    return text;
}

int runWithCommandLine()
{
    int count = 0;
    wchar_t **wideArgs = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wideArgs)
        return main(0, nullptr);
    std::vector<std::string> args;
    args.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        args.push_back(toAnsi(wideArgs[i]));
    LocalFree(wideArgs);

    // argv must stay valid for the whole run: QApplication keeps a reference to it.
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (std::string &arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return main(count, argv.data());
}

// A GUI program gets no console of its own, so the messages of a command-line export
// (help, errors, one line per image) would go nowhere. Started from a console, it writes to
// that one; a stream the caller redirected to a file or a pipe stays where it points.
void useParentConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN)
        freopen("CONOUT$", "w", stdout);
    if (GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN)
        freopen("CONOUT$", "w", stderr);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    useParentConsole();
    if (__argv)
        return main(__argc, __argv);
    return runWithCommandLine();
}
