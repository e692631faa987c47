#include "machine_test.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/headless/machine.h"

namespace fs = std::filesystem;

void failChange(long n) {
    headless::Faults& f = headless::machine().faults;
    // The trigger is an absolute count, taken from the changes made so far: after 7 changes, n = 1
    // fails the 8th.
    f.failAt = f.changes + n;
}

void killAfterChange(long n) {
    headless::Faults& f = headless::machine().faults;
    f.stopAfter = f.changes + n;
}

void afterChange(long n, std::function<void()> act) {
    headless::Faults& f = headless::machine().faults;
    f.actAt = f.changes + n;
    f.act = std::move(act);
}

void MachineTest::TearDown() {
    endProcess();
    s.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
}

void MachineTest::freshMachine() {
    endProcess();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    // The process id keeps apart runs of the same test from several builds.
    root = fs::temp_directory_path() / "quillet-tests" / (name + "." + std::to_string(getpid()));
    fs::remove_all(root);
    s.reset();  // the old session gives the backend up before the new one takes it
    s.emplace();
    startProcess();
    furnishMachine();
}

void MachineTest::newProcess() {
    endProcess();
    s.reset();
    s.emplace(headless::SameMachine{});
    startProcess();
}

fs::path MachineTest::host(const std::wstring& windowsPath) const {
    return s->host(windowsPath);
}

void MachineTest::writeFile(const std::wstring& windowsPath, const std::string& bytes) {
    fs::create_directories(host(windowsPath).parent_path());
    std::ofstream(host(windowsPath), std::ios::binary) << bytes;
}

void MachineTest::makeFolder(const std::wstring& windowsPath) {
    fs::create_directories(host(windowsPath));
}

std::string MachineTest::readFile(const std::wstring& windowsPath) const {
    return readHostFile(host(windowsPath));
}

bool MachineTest::fileExists(const std::wstring& windowsPath) const {
    return fs::is_regular_file(host(windowsPath));
}

bool MachineTest::folderExists(const std::wstring& windowsPath) const {
    return fs::is_directory(host(windowsPath));
}

std::vector<std::string> MachineTest::lines(const std::wstring& windowsPath) const {
    std::vector<std::string> out;
    std::ifstream in(host(windowsPath), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Binary reading keeps the CR, so one is dropped here: "a\r\n\r\nb" gives just "a" and
        // "b".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
    }
    return out;
}

std::vector<std::string> MachineTest::namesIn(const std::wstring& windowsPath) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(host(windowsPath))) {
        out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

int MachineTest::count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : s->transcript()) n += l == line;
    return n;
}

Snapshot gameFiles(const fs::path& folder) {
    return snapshot(folder, folder / "~QUILLET.REC");
}

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string readHostFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

Snapshot snapshot(const fs::path& folder, const fs::path& except) {
    Snapshot out;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        // Paths compare by spelling, so `except` must begin with `folder` exactly as the caller
        // wrote it.
        if (!except.empty() && it->path() == except) {
            // Not even listed: the installer may be renaming files in it.
            it.disable_recursion_pending();
            continue;
        }
        std::string rel = it->path().lexically_relative(folder).generic_string();
        out[rel] = it->is_directory() ? std::string("<folder>") : readHostFile(it->path());
    }
    return out;
}
