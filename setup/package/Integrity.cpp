#include "setup/package/Integrity.h"

#include <algorithm>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/OneFileFormat.h"
#include "platform/text.h"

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
// The player reads of the checks of the package's files, not of the section.
[[noreturn]] void RefuseKey(const std::wstring& key, const std::wstring& value,
                            text::Part expected) {
    const std::wstring text = text::join(
        {"The checks of the package's files in its install.ini cannot be read: the line ", key,
         "= ", value.empty() ? text::Part("is empty or missing") : text::Part("holds '"), value,
         value.empty() ? text::Part("") : text::Part("', "),
         value.empty() ? text::Part("") : expected,
         ". The installer cannot check the package's files.", text::CRLF,
         "Nothing has been installed. Download the package again; if the new download says the "
         "same, the package itself is at fault: tell its author."});
    ReportError(sys::errDamaged, text);
}

RecordedFile ReadLine(const IniSection& section, const std::wstring& key) {
    const std::wstring value = section.ReadString(key, L"");
    std::optional<RecordedFile> file = onefile::ParseIntegrityValue(value);
    if (!file) {
        RefuseKey(key, value, "which is not the size and the check of a file");
    }
    return *file;
}

}  // namespace

bool ReadIntegrity(const std::wstring& iniPath, bool withReadme, int total,
                   IntegrityRecord& record) {
    const IniSection section(iniPath, onefile::IntegritySection);
    if (section.Empty()) return false;
    const std::wstring format = section.ReadString(onefile::FormatKey, L"");
    if (format != onefile::IntegrityFormat) {
        RefuseKey(onefile::FormatKey, format, "a kind of check that this installer does not know");
    }
    // A package without a readme records none.
    if (withReadme) record.readme = ReadLine(section, desc::Readme);
    record.files = std::vector<RecordedFile>(static_cast<size_t>(std::max(total, 0)));
    for (int index = 1; index <= total; ++index) {
        record.files[static_cast<size_t>(index - 1)] = ReadLine(section, desc::FileKey(index));
    }
    return true;
}

namespace {

sys::Status DamagedBecause(const wchar_t* kind, const std::wstring& name, const std::wstring& why) {
    std::wstring text = L"The package ";
    text += kind;
    text += text::join({" '", name, "' is damaged: ", why, "; download the package again."});
    return sys::Status::failure(sys::errDamaged, text, text);
}

}  // namespace

sys::Status Verify(const wchar_t* kind, const std::wstring& name, int64_t length,
                   const sha256::Digest* digest, const RecordedFile& recorded) {
    if (length != recorded.size) {
        return DamagedBecause(
            kind, name,
            text::join({"it holds ", Grouped(length), (length == 1 ? L" byte" : L" bytes"),
                        " where the package says ", Grouped(recorded.size)}));
    }
    if (digest && *digest != recorded.sha) return Damaged(kind, name);
    return sys::Status::success();
}

sys::Status Damaged(const wchar_t* kind, const std::wstring& name) {
    return DamagedBecause(kind, name, text::wide("its content is not what the package says"));
}
