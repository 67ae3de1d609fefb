// Windows process entry for the GUI subsystem: hands the C runtime's argument vector to
// main(), or builds one from the wide command line when the runtime offers none.

#include <windows.h>
#include <shellapi.h>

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

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    if (__argv)
        return main(__argc, __argv);
    return runWithCommandLine();
}
