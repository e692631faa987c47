// The yardsticks of the installation benchmark: copies every file that section
// Files of a package's install.ini lists into a folder with one CopyFileW call
// each, and prints the milliseconds the loop took. With --durable each copy is
// also sent to the disk (FlushFileBuffers) before the next begins: the least
// work that keeps a power cut from leaving a target incomplete under its name.
//
//   bench_copyloop.exe [--durable] <package folder> <destination folder>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    bool durable = argc == 4 && std::wstring(argv[1]) == L"--durable";
    if (argc != 3 + durable) {
        std::fwprintf(stderr,
                      L"usage: bench_copyloop.exe [--durable] <package folder> <destination>\n");
        return 2;
    }
    std::wstring package = argv[1 + durable], destination = argv[2 + durable];
    std::wstring ini = package + L"\\install.ini";
    int total =
        static_cast<int>(GetPrivateProfileIntW(L"install.ini", L"TotalFiles", 0, ini.c_str()));
    // The names are read before the clock starts: only the copies are measured.
    std::vector<std::wstring> names;
    for (int i = 1; i <= total; ++i) {
        wchar_t name[MAX_PATH];
        GetPrivateProfileStringW(L"Files", (L"File" + std::to_wstring(i)).c_str(), L"", name,
                                 MAX_PATH, ini.c_str());
        names.push_back(name);
    }
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (const std::wstring& name : names) {
        std::wstring target = destination + L"\\" + name;
        if (!CopyFileW((package + L"\\" + name).c_str(), target.c_str(), FALSE)) {
            std::fwprintf(stderr, L"cannot copy %ls: error %lu\n", name.c_str(), GetLastError());
            return 1;
        }
        if (durable) {
            HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE || !FlushFileBuffers(file)) {
                std::fwprintf(stderr, L"cannot flush %ls: error %lu\n", name.c_str(),
                              GetLastError());
                return 1;
            }
            CloseHandle(file);
        }
    }
    QueryPerformanceCounter(&end);
    std::printf("%.1f\n",
                1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart));
    return 0;
}
