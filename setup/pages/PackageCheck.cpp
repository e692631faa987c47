#include "setup/pages/PackageCheck.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/SafePath.h"
#include "platform/crc32.h"
#include "platform/sha256.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/TaskRunner.h"
#include "setup/package/Integrity.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/Utility.h"

class PackageCheck {
public:
    // A file to check: where its bytes lie, and what they must be.
    struct File {
        std::wstring name;  // as install.ini names it
        std::wstring path;  // the file that holds it
        sys::Span span;     // its part of that file (a packed file), or all of it
        std::optional<RecordedFile> recorded;
        std::optional<uint32_t> crc;  // a packed file's, where nothing is recorded
    };

    explicit PackageCheck(std::vector<File> files) : files_(std::move(files)) {
        runner_.start(InstallWorkers, files_.size(),
                      [this](size_t task, int, int& item) { return check(task, item); });
    }
    ~PackageCheck() { stop_ = true; }  // the runner, destroyed first, waits for the workers

    bool running() { return runner_.running(); }
    // After the work: success, or the failure of the damaged file.
    sys::Status result() {
        if (!result_) result_ = runner_.finish();
        return *result_;
    }

private:
    // Only a damaged file fails: a file that cannot be read is the copy's to report.
    sys::Status check(size_t task, int& item) {
        const File& f = files_[task];
        sys::OpenFile file;
        if (!file.open(f.path).ok()) return sys::Status::success();
        const int64_t length = f.span.length < 0 ? file.length() : f.span.length;
        if (f.recorded && length != f.recorded->size) {
            item = static_cast<int>(task);
            return Verify(L"file", f.name, length, nullptr, *f.recorded);
        }
        sha256::Hasher hasher;
        uint32_t crc = 0;
        std::string block;
        constexpr size_t CheckBlock = 1 << 20;
        for (int64_t done = 0; done < length; done += static_cast<int64_t>(block.size())) {
            if (stop_) return sys::Status::success();
            const size_t n = static_cast<size_t>(
                std::min<int64_t>(static_cast<int64_t>(CheckBlock), length - done));
            if (!file.read(f.span.offset + done, n, block).ok()) return sys::Status::success();
            if (f.recorded) {
                hasher.add(block.data(), block.size());
            } else {
                crc = crc32::update(crc, block.data(), block.size());
            }
        }
        sys::Status st;
        if (f.recorded) {
            const sha256::Digest digest = hasher.finish();
            st = Verify(L"file", f.name, length, &digest, *f.recorded);
        } else if (crc != *f.crc) {
            st = Damaged(L"file", f.name);
        }
        if (!st.ok()) item = static_cast<int>(task);
        return st;
    }

    // Declared before the runner, so that they outlast its workers.
    const std::vector<File> files_;
    std::atomic<bool> stop_{false};
    std::optional<sys::Status> result_;
    TaskRunner runner_;
};

namespace {

// The files of the package that can be checked, and how.
std::vector<PackageCheck::File> FilesToCheck() {
    std::vector<PackageCheck::File> files;
    const int total = State.TotalFiles;
    if (IsDemoPackage() || total <= 0) return files;
    IntegrityRecord record;
    const bool recorded = ReadIntegrity(IniPath(), !State.Readme.empty(), total, record);
    if (!recorded && State.Packed.empty()) return files;
    const IniSection section(IniPath(), desc::Files);
    for (int index = 1; index <= total; ++index) {
        PackageCheck::File f;
        f.name = section.ReadString(desc::FileKey(index), L"");
        if (!RefusalOf(f.name).empty()) continue;
        if (recorded) f.recorded = record.files[static_cast<size_t>(index - 1)];
        if (const PackedFile* packed = PackedFileOf(f.name)) {
            f.path = sys::exePath();
            f.span = {packed->offset, packed->length};
            if (!recorded) f.crc = packed->crc;
        } else if (State.Packed.empty()) {
            f.path = text::join({PackageFolder(), "\\", f.name});
        } else {
            continue;  // not packed: left to the copy's refusal
        }
        files.push_back(std::move(f));
    }
    return files;
}

}  // namespace

void StartPackageCheck() {
    State.Check.reset();
    std::vector<PackageCheck::File> files = FilesToCheck();
    if (!files.empty()) State.Check = std::make_shared<PackageCheck>(std::move(files));
}

bool PackageCheckRunning() {
    return State.Check && State.Check->running();
}

void ReportPackageDamage() {
    if (!State.Check || State.Check->running()) return;
    const sys::Status st = State.Check->result();
    if (!st.ok()) ReportError(st);
}
