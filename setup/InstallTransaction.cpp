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

bool InstallTransaction::touched(const std::wstring& target) const {
    std::wstring want = text::lower(target);
    for (const Change& c : changes_) {
        if (text::lower(c.target) == want) return true;
    }
    return false;
}

sys::Status InstallTransaction::install(const std::wstring& source, const std::wstring& target) {
    std::wstring temp = FreeNameBeside(target, L".tmp");
    sys::Status st = sys::copyFile(source, temp);
    if (!st.ok()) {
        if (sys::fileExists(temp)) sys::deleteFile(temp);
        return st;
    }

    // A target this installation already wrote needs no backup: rolling back
    // the earlier change removes or restores it.
    Change change{target, L""};
    bool first = !touched(target);
    if (first && sys::fileExists(target)) {
        change.backup = FreeNameBeside(target, L".bak");
        st = sys::copyFile(target, change.backup);
        if (!st.ok()) {
            if (sys::fileExists(change.backup)) sys::deleteFile(change.backup);
            sys::deleteFile(temp);
            return st;
        }
    }

    st = sys::replaceFile(temp, target);
    if (!st.ok()) {
        sys::deleteFile(temp);
        if (!change.backup.empty()) sys::deleteFile(change.backup);
        return st;
    }
    if (first) changes_.push_back(std::move(change));
    return st;
}

void InstallTransaction::commit() {
    for (const Change& c : changes_) {
        if (!c.backup.empty()) sys::deleteFile(c.backup);
    }
    changes_.clear();
}

std::vector<std::wstring> InstallTransaction::rollBack() {
    std::vector<std::wstring> notRestored;
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        sys::Status st = it->backup.empty() ? sys::deleteFile(it->target)
                                            : sys::replaceFile(it->backup, it->target);
        if (!st.ok()) notRestored.push_back(it->target);
    }
    changes_.clear();
    return notRestored;
}
