#include "setup/InstallTransaction.h"

#include "platform/text.h"

std::wstring FreeNameBeside(const std::wstring& target, const std::wstring& suffix) {
    size_t slash = target.find_last_of(L"\\/");
    std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
    for (long long n = 1;; ++n) {
        std::wstring name = folder + L"~qi" + text::dec(n) + suffix;
        if (!sys::fileExists(name) && !sys::folderExists(name)) return name;
    }
}

namespace {

std::wstring FolderOf(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash);
}

}  // namespace

const InstallTransaction::Staging& InstallTransaction::stagingFor(const std::wstring& target) {
    std::wstring key = text::lower(FolderOf(target));
    auto found = staging_.find(key);
    if (found != staging_.end()) return found->second;
    Staging staging;
    std::wstring folder = FreeNameBeside(target, L"");
    if (sys::makeDir(folder).ok()) {
        staging = {folder, folder + L"\\file.tmp"};
    } else {
        staging = {L"", FreeNameBeside(target, L".tmp")};
    }
    return staging_.emplace(key, staging).first->second;
}

void InstallTransaction::removeStaging() {
    for (auto& [key, staging] : staging_) {
        if (sys::fileExists(staging.file)) sys::deleteFile(staging.file);
        if (!staging.folder.empty()) sys::removeDir(staging.folder);
    }
    staging_.clear();
}

sys::Status InstallTransaction::failed(const sys::Status& why, const Staging& staging) {
    if (sys::fileExists(staging.file)) sys::deleteFile(staging.file);
    if (changes_.empty()) removeStaging();
    return why;
}

sys::Status InstallTransaction::install(const std::wstring& source, const std::wstring& target) {
    const Staging& staging = stagingFor(target);
    const std::wstring& temp = staging.file;
    sys::Status st = sys::copyFile(source, temp);
    if (!st.ok()) return failed(st, staging);

    // A target this installation already wrote needs no backup: rolling back
    // the earlier change removes or restores it.
    std::wstring key = text::lower(target);
    if (touched_.count(key)) {
        st = sys::replaceFile(temp, target);
        return st.ok() ? st : failed(st, staging);
    }

    Change change{target, L""};
    st = sys::moveFile(temp, target);
    if (st.number == sys::errFileExists) {
        change.backup = FreeNameBeside(target, L".bak");
        st = sys::copyFile(target, change.backup);
        if (st.ok()) st = sys::replaceFile(temp, target);
        if (!st.ok() && sys::fileExists(change.backup)) sys::deleteFile(change.backup);
    }
    if (!st.ok()) return failed(st, staging);
    touched_.insert(std::move(key));
    changes_.push_back(std::move(change));
    return st;
}

void InstallTransaction::commit() {
    for (const Change& c : changes_) {
        if (!c.backup.empty()) sys::deleteFile(c.backup);
    }
    changes_.clear();
    touched_.clear();
    removeStaging();
}

std::vector<std::wstring> InstallTransaction::rollBack() {
    std::vector<std::wstring> notRestored;
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        sys::Status st = it->backup.empty() ? sys::deleteFile(it->target)
                                            : sys::replaceFile(it->backup, it->target);
        if (!st.ok()) notRestored.push_back(it->target);
    }
    changes_.clear();
    touched_.clear();
    removeStaging();
    return notRestored;
}
