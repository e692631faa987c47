#include "setup/package/Integrity.h"

#include <algorithm>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "platform/text.h"
#include "setup/pages/Utility.h"

namespace {

// A number of bytes as a player reads it: "1,234,567".
std::wstring Grouped(int64_t n) {
    const std::wstring digits = text::dec(n);
    std::wstring grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += L',';
        grouped += digits[i];
    }
    return grouped;
}

// The report of a section Integrity that cannot be read: its key `key` holds
// `value` (empty when the key is empty or missing), which is not `expected`.
[[noreturn]] void RefuseKey(const std::wstring& key, const std::wstring& value,
                            const wchar_t* expected) {
    std::wstring text = L"The key " + key + L" of section Integrity of install.ini ";
    if (value.empty()) {
        text += L"is empty or missing";
    } else {
        text += L"holds '" + value + L"', ";
        text += expected;
    }
    text +=
        L", so the installer cannot check the package's files. Nothing has been installed; "
        L"download "
        L"the package again.";
    ReportError(sys::errDamaged, text);
}

// "<bytes> <64 hexadecimal digits>": the length in decimal digits alone, one
// blank, the digest.
Recorded ReadLine(const IniSection& section, const std::wstring& key) {
    const std::wstring value = section.ReadString(key, L"");
    const size_t blank = value.find(L' ');
    Recorded r;
    bool whole = blank > 0 && blank <= 18 && blank != std::wstring::npos;
    for (size_t i = 0; whole && i < blank; ++i) {
        whole = value[i] >= L'0' && value[i] <= L'9';
        r.length = r.length * 10 + (value[i] - L'0');
    }
    std::optional<sha256::Digest> digest;
    if (whole) digest = sha256::fromHex(std::wstring_view(value).substr(blank + 1));
    if (!digest) {
        RefuseKey(key, value,
                  L"which is not a length in bytes and a SHA-256 of 64 hexadecimal digits");
    }
    r.digest = *digest;
    return r;
}

}  // namespace

bool ReadIntegrity(int total, IntegrityRecord& record) {
    const IniSection section(IniPath(), desc::IntegritySection);
    if (section.Empty()) return false;
    const std::wstring format = section.ReadString(desc::Format, L"");
    if (format != desc::IntegrityFormat) {
        RefuseKey(desc::Format, format, L"a form of the record that this installer does not know");
    }
    // A package without a readme records none.
    if (!State.Readme.empty()) record.readme = ReadLine(section, desc::Readme);
    record.files = std::vector<Recorded>(static_cast<size_t>(std::max(total, 0)));
    for (int index = 1; index <= total; ++index) {
        record.files[static_cast<size_t>(index - 1)] = ReadLine(section, desc::FileKey(index));
    }
    return true;
}

namespace {

sys::Status DamagedBecause(const wchar_t* kind, const std::wstring& name, const std::wstring& why) {
    std::wstring text = L"The package ";
    text += kind;
    text += L" '" + name + L"' is damaged: " + why + L"; download the package again.";
    return sys::Status::failure(sys::errDamaged, text, text);
}

}  // namespace

sys::Status Verify(const wchar_t* kind, const std::wstring& name, int64_t length,
                   const sha256::Digest* digest, const Recorded& recorded) {
    if (length != recorded.length) {
        return DamagedBecause(kind, name,
                              L"it holds " + Grouped(length) +
                                  (length == 1 ? L" byte" : L" bytes") +
                                  L" where the package says " + Grouped(recorded.length));
    }
    if (digest && *digest != recorded.digest) return Damaged(kind, name);
    return sys::Status::success();
}

sys::Status Damaged(const wchar_t* kind, const std::wstring& name) {
    return DamagedBecause(kind, name, L"its content is not what the package says");
}
