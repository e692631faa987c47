#include "setup/package/OwnPackage.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/SafePath.h"
#include "platform/crc32.h"
#include "platform/exelayout.h"
#include "platform/names.h"
#include "platform/program.h"
#include "platform/text.h"
#include "setup/pages/Utility.h"

namespace {

// The records of a ZIP archive, by the format's own numbers.
constexpr uint32_t LocalSignature = 0x04034b50;    // "PK\3\4", before each file's bytes
constexpr uint32_t CentralSignature = 0x02014b50;  // "PK\1\2", each file in the list
constexpr uint32_t EndSignature = 0x06054b50;      // "PK\5\6", the end of the list
constexpr uint32_t LocalBytes = 30, CentralBytes = 46, EndBytes = 22;
// The end record's comment: zeros that make the file's length a multiple of 8.
constexpr uint32_t MostPadding = 7;
constexpr uint32_t Utf8Name = 0x0800;   // the only flag a packed file may have
constexpr uint32_t NewestVersion = 20;  // what a reader of stored files must know
// A longer name (in UTF-8) cannot be an entry of install.ini, whose values hold
// at most 254 characters.
constexpr uint32_t MostNameBytes = 3 * 254;
// install.ini is read whole: 32766 entries with their checks take about 12 MB.
constexpr uint32_t MostIniBytes = 32 << 20;
constexpr uint32_t ReadBlock = 1 << 16;

const wchar_t* const Incomplete =
    L"is incomplete: it ends before the list of the files packed into it (the download was "
    L"probably cut short)";
const wchar_t* const ListDamaged =
    L"is damaged: the list of the files packed into it does not hold together";

// Ends the installer in the report on the package: `what` follows "The package
// '...exe' ", or with a file "The package '...exe' is damaged: its packed file
// '...' "; `detail` follows it.
[[noreturn]] void Refuse(const wchar_t* what, const std::wstring* file = nullptr,
                         const std::wstring* detail = nullptr) {
    std::wstring text = L"The package '" + sys::exePath() + L"' ";
    if (file) {
        text += L"is damaged: its packed file '";
        text += *file;
        text += L"' ";
    }
    text += what;
    if (detail) text += *detail;
    text += L".";
    text += text::CRLF;
    text += L"Download the package again. Nothing has been installed.";
    ReportError(sys::errDamaged, text);
}

void Read(const sys::OpenFile& exe, uint64_t at, uint32_t size, std::string& bytes) {
    sys::Status st = exe.read(static_cast<int64_t>(at), size, bytes);
    if (st.number == sys::errPastEnd) Refuse(Incomplete);
    if (!st.ok()) Refuse(L"cannot be read: ", nullptr, &st.description);
}

uint32_t le(const std::string& bytes, uint32_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

// Names in the archive and entries of install.ini meet under this key: "/" and
// "\" both separate parts, and letter case counts as Windows counts it.
std::wstring KeyOf(std::wstring name) {
    std::replace(name.begin(), name.end(), L'/', L'\\');
    return names::upper(name);
}

// A file of the list, with what the list says of its local header.
struct Listed {
    PackedFile file;
    uint32_t version = 0, flags = 0, method = 0;
    uint32_t nameAt = 0, nameBytes = 0;  // its name's bytes in the list
    uint32_t header = 0;                 // where its local header lies
    uint64_t end() const { return uint64_t{header} + LocalBytes + nameBytes + file.length; }
};

// The end record at the end of [begin, end), after its padding, and the list of
// files right before it, which holds `count` files.
void ReadList(const sys::OpenFile& exe, uint32_t begin, uint32_t end, std::string& list,
              uint32_t& listAt, uint32_t& count) {
    uint32_t tail = std::min(end - begin, EndBytes + MostPadding);
    if (tail < EndBytes) Refuse(Incomplete);
    std::string b;
    Read(exe, end - tail, tail, b);
    for (uint32_t pad = 0; pad <= MostPadding && EndBytes + pad <= tail; ++pad) {
        uint32_t at = tail - EndBytes - pad;
        if (le(b, at, 4) != EndSignature || le(b, at + 20, 2) != pad) continue;
        count = le(b, at + 10, 2);
        uint32_t listBytes = le(b, at + 12, 4);
        listAt = le(b, at + 16, 4);
        // All on one part, each file of the list at least a header and at most
        // one with the longest name.
        if (le(b, at + 4, 4) != 0 || le(b, at + 8, 2) != count || listAt < begin ||
            uint64_t{listAt} + listBytes != end - EndBytes - pad ||
            listBytes < count * CentralBytes ||
            listBytes > count * (CentralBytes + MostNameBytes)) {
            Refuse(ListDamaged);
        }
        Read(exe, listAt, listBytes, list);
        return;
    }
    Refuse(Incomplete);
}

// One file of the list, at `at` of its bytes; `at` moves on past it.
void ReadListed(const std::string& list, uint32_t& at, uint32_t begin, uint32_t listAt, Listed& e) {
    const uint32_t start = at;
    if (list.size() - start < CentralBytes || le(list, start, 4) != CentralSignature) {
        Refuse(ListDamaged);
    }
    e.nameBytes = le(list, start + 28, 2);
    // No extra fields, no comment, all on the one part.
    if (le(list, start + 30, 4) != 0 || le(list, start + 34, 2) != 0 ||
        list.size() - start - CentralBytes < e.nameBytes) {
        Refuse(ListDamaged);
    }
    at = start + CentralBytes + e.nameBytes;
    e.nameAt = start + CentralBytes;
    e.version = le(list, start + 6, 2);
    e.flags = le(list, start + 8, 2);
    e.method = le(list, start + 10, 2);
    e.file.crc = le(list, start + 16, 4);
    e.file.length = le(list, start + 24, 4);
    e.header = le(list, start + 42, 4);
    // Its name: UTF-8 where its flag says so, otherwise plain ASCII (the
    // format's older code page is not read).
    std::string raw = list.substr(e.nameAt, e.nameBytes);
    std::wstring& name = e.file.name;
    name = text::fromUtf8(raw);
    if (text::toUtf8(name) != raw ||
        (!(e.flags & Utf8Name) &&
         std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; }))) {
        Refuse(L"is damaged: the name of one of the files packed into it is not text");
    }
    std::replace(name.begin(), name.end(), L'/', L'\\');
    // Stored as it is: not compressed, not encrypted (a flag), the same length
    // packed and unpacked, nothing a newer reader would be needed for.
    if (e.method != 0 || (e.flags & ~Utf8Name) != 0 || e.version > NewestVersion ||
        le(list, start + 20, 4) != e.file.length) {
        Refuse(L"is compressed or encrypted; the installer reads only files stored as they are",
               &name);
    }
    std::wstring why = RefusalOf(name);
    if (!why.empty()) Refuse(L"was refused: ", &name, &why);
    if (e.header < begin || e.end() > listAt) {
        Refuse(L"lies outside the files packed into it", &name);
    }
}

// The local header before a file's bytes must say what the list says.
void CheckLocalHeader(const sys::OpenFile& exe, const std::string& list, Listed& e) {
    std::string b;
    Read(exe, e.header, LocalBytes + e.nameBytes, b);
    if (le(b, 0, 4) != LocalSignature || le(b, 4, 2) != e.version || le(b, 6, 2) != e.flags ||
        le(b, 8, 2) != e.method || le(b, 14, 4) != e.file.crc || le(b, 18, 4) != e.file.length ||
        le(b, 22, 4) != e.file.length || le(b, 26, 2) != e.nameBytes || le(b, 28, 2) != 0 ||
        b.compare(LocalBytes, e.nameBytes, list, e.nameAt, e.nameBytes) != 0) {
        Refuse(L"does not agree with the list of the files packed into it", &e.file.name);
    }
    e.file.offset = int64_t{e.header} + LocalBytes + e.nameBytes;
}

// A packed file's bytes against the archive's CRC-32 of them; kept in `keep`
// when it is given.
void CheckBytes(const sys::OpenFile& exe, const PackedFile& file, std::string* keep) {
    uint32_t crc = 0;
    std::string block;
    for (int64_t done = 0; done < file.length;) {
        uint32_t n = static_cast<uint32_t>(std::min<int64_t>(ReadBlock, file.length - done));
        Read(exe, static_cast<uint64_t>(file.offset + done), n, block);
        crc = crc32::update(crc, block.data(), n);
        if (keep) *keep += block;
        done += n;
    }
    if (crc != file.crc) Refuse(L"is not as it was packed", &file.name);
}

}  // namespace

void OpenOwnPackage() {
    ReadIniFromBytes({}, {});
    sys::OpenFile exe;
    std::string head;
    if (!exe.open(sys::exePath()).ok() ||
        !exe.read(0, static_cast<size_t>(std::min<int64_t>(exe.length(), exelayout::HeaderBytes)),
                  head)
             .ok()) {
        return;  // only on the tests' machine, where most runs have no exe file
    }
    std::optional<exelayout::Layout> layout = exelayout::layoutOf(head);
    if (!layout) return;
    // The package ends where a signature begins.
    uint64_t begin = layout->imageEnd, end = layout->certificateSize
                                                 ? layout->certificateOffset
                                                 : static_cast<uint64_t>(exe.length());
    if (begin == end) return;
    if (begin > end) Refuse(Incomplete);
    // Without the format's 64-bit records an archive reaches 4 GiB at most.
    if (end > UINT32_MAX) Refuse(ListDamaged);

    std::string list;
    uint32_t listAt = 0, count = 0;
    ReadList(exe, static_cast<uint32_t>(begin), static_cast<uint32_t>(end), list, listAt, count);
    // The files lie in the order of the list, one after another.
    Listed e;
    uint64_t previousEnd = 0;
    uint32_t at = 0;
    State.PackedFiles.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        ReadListed(list, at, static_cast<uint32_t>(begin), listAt, e);
        if (e.header < previousEnd) Refuse(L"overlaps the one before it in the list", &e.file.name);
        previousEnd = e.end();
        CheckLocalHeader(exe, list, e);
        if (!State.PackedByName.emplace(KeyOf(e.file.name), size_t{i}).second) {
            Refuse(L"is packed twice", &e.file.name);
        }
        State.PackedFiles.push_back(e.file);
    }
    if (at != list.size()) Refuse(ListDamaged);

    const PackedFile* ini = PackedFileOf(desc::InstallIni);
    if (!ini) Refuse(L"is damaged: it holds no install.ini");
    if (ini->length > MostIniBytes) Refuse(L"is larger than any package's", &ini->name);
    std::string bytes;
    CheckBytes(exe, *ini, &bytes);
    ReadIniFromBytes(IniPath(), std::move(bytes));
}

// Nothing more, nothing less. An entry that the installer refuses anyway is left
// to that refusal, as in a package folder, and the demo package needs none of
// its files, since it copies none.
void CheckPackedFiles() {
    if (State.PackedFiles.empty()) return;
    std::string named(State.PackedFiles.size(), '\0');  // 1 for each file install.ini names
    auto name = [&](const std::wstring& entry, bool needed) {
        if (!RefusalOf(entry).empty()) return;
        const PackedFile* packed = PackedFileOf(entry);
        if (packed) {
            named[static_cast<size_t>(packed - State.PackedFiles.data())] = 1;
        } else if (needed) {
            Refuse(L"is damaged: it does not hold a file that its install.ini lists: ", nullptr,
                   &entry);
        }
    };
    name(desc::InstallIni, true);
    if (!State.Readme.empty()) name(State.Readme, true);
    const IniSection files(IniPath(), desc::Files);
    for (int index = 1; index <= State.TotalFiles; ++index) {
        name(files.ReadString(desc::FileKey(index), L""), !IsDemoPackage());
    }
    size_t unnamed = named.find('\0');
    if (unnamed != std::string::npos) {
        Refuse(L"is not listed in its install.ini", &State.PackedFiles[unnamed].name);
    }
    if (const PackedFile* readme = PackedFileOf(State.Readme)) {
        sys::OpenFile exe;
        sys::Status st = exe.open(sys::exePath());
        if (!st.ok()) Refuse(L"cannot be read: ", nullptr, &st.description);
        CheckBytes(exe, *readme, nullptr);
    }
}

const PackedFile* PackedFileOf(const std::wstring& entry) {
    auto found = State.PackedByName.find(KeyOf(entry));
    return found == State.PackedByName.end() ? nullptr : &State.PackedFiles[found->second];
}

sys::Status ReadPackedStart(const PackedFile& file, size_t maxBytes, std::string& bytes) {
    sys::OpenFile exe;
    sys::Status st = exe.open(sys::exePath());
    if (!st.ok()) return st;
    return exe.read(
        file.offset,
        static_cast<size_t>(std::min<int64_t>(file.length, static_cast<int64_t>(maxBytes))), bytes);
}
