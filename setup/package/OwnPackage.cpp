#include "setup/package/OwnPackage.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/OneFileFormat.h"
#include "common/SafePath.h"
#include "platform/crc32.h"
#include "platform/exelayout.h"
#include "platform/names.h"
#include "platform/program.h"
#include "platform/text.h"

namespace {

using onefile::CentralHeaderBytes;
using onefile::EndRecordBytes;
using onefile::LocalHeaderBytes;
// A longer name (in UTF-8) cannot be an entry of install.ini, whose values hold
// at most 254 characters.
constexpr uint32_t MostNameBytes = 3 * 254;
// install.ini is read whole: 32766 entries with their checks take about 12 MB.
constexpr uint32_t MostIniBytes = 32 << 20;
constexpr uint32_t ReadBlock = 1 << 16;

constexpr text::Part Incomplete(
    "is incomplete: it ends before the list of the files packed into it (the download was "
    "probably cut short)");
constexpr text::Part ListDamaged(
    "is damaged: the list of the files packed into it does not hold together");

// What refuses the package: the text of its report. It is thrown where the
// fault is found and reported where the reading began (ReportRefusal).
struct Refusal {
    std::wstring text;
};

// What the player can do about a damaged download, and about a package that was
// made wrongly, which a new download does not mend: a file stored compressed,
// or two files of one name.
constexpr text::Part DownloadAgain("Download the package again. Nothing has been installed.");
constexpr text::Part MadeWrongly(
    "Nothing has been installed. The package itself is at fault: its author must make it again "
    "with packsmith.exe, which stores every file as it is.");
constexpr text::Part NamedTwice(
    "Nothing has been installed. The package itself is at fault: the installer cannot tell "
    "which of the two files to install. Its author must make it again with packsmith.exe, "
    "which packs each file of the package's folder once.");

// Refuses the package: `what` follows "The package '...exe' ", or with a file
// "The package '...exe' is damaged: its packed file '...' "; `detail` follows
// it, and `remedy` on a line of its own.
[[noreturn]] void Refuse(text::Part what, const std::wstring* file = nullptr,
                         const std::wstring* detail = nullptr, text::Part remedy = DownloadAgain) {
    const std::wstring none;
    std::wstring text =
        text::join({"The package '", sys::exePath(), "' ",
                    file ? text::Part("is damaged: its packed file '") : text::Part(""),
                    file ? *file : none, file ? text::Part("' ") : text::Part(""), what,
                    detail ? *detail : none, ".", text::CRLF, remedy});
    throw Refusal{std::move(text)};
}

// Runs `read`, and ends the installer in the report on the package if it refuses it.
template <class Read>
void ReportRefusal(const Read& read) {
    try {
        read();
    } catch (const Refusal& r) {
        ReportError(sys::errDamaged, r.text);
    }
}

void Read(const sys::OpenFile& exe, uint64_t at, uint32_t size, std::string& bytes) {
    sys::Status st = exe.read(static_cast<int64_t>(at), size, bytes);
    if (st.number() == sys::errPastEnd) Refuse(Incomplete);
    if (!st.ok()) Refuse("cannot be read: ", nullptr, &st.description());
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
    onefile::FileFields fields;
    uint32_t nameAt = 0;  // where its name's bytes lie in the list
    uint32_t header = 0;  // where its local header lies
    uint64_t end() const {
        return uint64_t{header} + LocalHeaderBytes + fields.nameBytes + file.length;
    }
};

// The end record at the end of [begin, end), after its padding, and the list of
// files right before it, which holds `count` files.
void ReadList(const sys::OpenFile& exe, uint32_t begin, uint32_t end, std::string& list,
              uint32_t& listAt, uint32_t& count) {
    uint32_t tail = std::min(end - begin, EndRecordBytes + onefile::MostPadding);
    if (tail < EndRecordBytes) Refuse(Incomplete);
    std::string b;
    Read(exe, end - tail, tail, b);
    for (uint32_t pad = 0; pad <= onefile::MostPadding && EndRecordBytes + pad <= tail; ++pad) {
        std::optional<onefile::EndRecord> r =
            onefile::readEndRecord(b, tail - EndRecordBytes - pad);
        if (!r || r->commentBytes != pad) continue;
        count = r->count;
        const uint32_t listBytes = r->directoryBytes;
        listAt = r->directoryAt;
        // All on one part, each file of the list at least a header and at most
        // one with the longest name.
        if (r->disk != 0 || r->directoryDisk != 0 || r->countHere != count || listAt < begin ||
            uint64_t{listAt} + listBytes != end - EndRecordBytes - pad ||
            listBytes < count * CentralHeaderBytes ||
            listBytes > count * (CentralHeaderBytes + MostNameBytes)) {
            Refuse(ListDamaged);
        }
        Read(exe, listAt, listBytes, list);
        return;
    }
    Refuse(Incomplete);
}

// One file of the list, at `at` of its bytes; `at` moves on past it.
void ReadListed(const std::string& list, uint32_t& at, uint32_t begin, uint32_t listAt, Listed& e) {
    std::optional<onefile::CentralHeader> h = onefile::readCentralHeader(list, at);
    if (!h) Refuse(ListDamaged);
    const onefile::FileFields& f = e.fields = h->file;
    // No extra fields, no comment, all on the one part.
    if (f.extraBytes != 0 || h->commentBytes != 0 || h->disk != 0 ||
        list.size() - at - CentralHeaderBytes < f.nameBytes) {
        Refuse(ListDamaged);
    }
    e.nameAt = at + CentralHeaderBytes;
    at = e.nameAt + f.nameBytes;
    e.file.crc = f.crc;
    e.file.length = f.size;
    e.header = h->localHeader;
    // Its name: UTF-8 where its flag says so, otherwise plain ASCII (the
    // format's older code page is not read).
    std::string raw = list.substr(e.nameAt, f.nameBytes);
    std::wstring& name = e.file.name;
    name = text::fromUtf8(raw);
    if (text::toUtf8(name) != raw ||
        (!(f.flags & onefile::Utf8Name) &&
         std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; }))) {
        Refuse("is damaged: the name of one of the files packed into it is not text");
    }
    std::replace(name.begin(), name.end(), L'/', L'\\');
    // Stored as it is: not compressed, not encrypted (a flag), the same length
    // packed and unpacked, nothing a newer reader would be needed for.
    if (f.method != onefile::Stored || (f.flags & ~onefile::Utf8Name) != 0 ||
        f.version > onefile::NewestVersion || f.packedSize != f.size) {
        Refuse("is compressed or encrypted; the installer reads only files stored as they are",
               &name, nullptr, MadeWrongly);
    }
    std::wstring why = RefusalOf(name);
    if (!why.empty()) Refuse("was refused: ", &name, &why);
    if (e.header < begin || e.end() > listAt) {
        Refuse("lies outside the files packed into it", &name);
    }
}

// The local header before a file's bytes must say what the list says.
void CheckLocalHeader(const sys::OpenFile& exe, const std::string& list, Listed& e) {
    const onefile::FileFields& f = e.fields;
    std::string b;
    Read(exe, e.header, LocalHeaderBytes + f.nameBytes, b);
    std::optional<onefile::FileFields> l = onefile::readLocalHeader(b, 0);
    if (!l || l->version != f.version || l->flags != f.flags || l->method != f.method ||
        l->crc != f.crc || l->packedSize != f.size || l->size != f.size ||
        l->nameBytes != f.nameBytes || l->extraBytes != 0 ||
        b.compare(LocalHeaderBytes, f.nameBytes, list, e.nameAt, f.nameBytes) != 0) {
        Refuse("does not agree with the list of the files packed into it", &e.file.name);
    }
    e.file.offset = int64_t{e.header} + LocalHeaderBytes + f.nameBytes;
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
    if (crc != file.crc) Refuse("is not as it was packed", &file.name);
}

}  // namespace

std::wstring PackedIniPath() {
    return text::join({sys::exePath(), "\\", desc::InstallIni});
}

namespace {

void ReadPackage(PackedFiles& into) {
    ReadIniFromBytes({}, {});
    into = {};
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
    into.files.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        ReadListed(list, at, static_cast<uint32_t>(begin), listAt, e);
        if (e.header < previousEnd) Refuse("overlaps the one before it in the list", &e.file.name);
        previousEnd = e.end();
        CheckLocalHeader(exe, list, e);
        if (!into.byName.emplace(KeyOf(e.file.name), size_t{i}).second) {
            Refuse("is packed twice (two of its files have this name, in these or other letters)",
                   &e.file.name, nullptr, NamedTwice);
        }
        into.files.push_back(e.file);
    }
    if (at != list.size()) Refuse(ListDamaged);

    const PackedFile* ini = into.find(desc::InstallIni);
    if (!ini) Refuse("is damaged: it holds no install.ini");
    if (ini->length > MostIniBytes) Refuse("is larger than any package's", &ini->name);
    std::string bytes;
    CheckBytes(exe, *ini, &bytes);
    ReadIniFromBytes(PackedIniPath(), std::move(bytes));
}

}  // namespace

void ReadOwnPackage(PackedFiles& into) {
    ReportRefusal([&into] { ReadPackage(into); });
}

bool ReadOwnPackageForHelp(PackedFiles& into) {
    try {
        ReadPackage(into);
        return true;
    } catch (const Refusal&) {
        into = {};
        // Not a package folder's setup.exe either: nothing beside the exe is read.
        ReadIniFromBytes(text::join({sys::exeFolder(), "\\", desc::InstallIni}), {});
        return false;
    }
}

namespace {

// Nothing more, nothing less. An entry that the installer refuses anyway is left
// to that refusal, as in a package folder, and the demo package needs none of
// its files, since it copies none.
void CheckListed(const PackedFiles& packed, const std::wstring& readme, int total,
                 bool entriesNeeded) {
    std::string named(packed.files.size(), '\0');  // 1 for each file install.ini names
    auto name = [&](const std::wstring& entry, bool needed) {
        if (!RefusalOf(entry).empty()) return;
        const PackedFile* file = packed.find(entry);
        if (file) {
            named[static_cast<size_t>(file - packed.files.data())] = 1;
        } else if (needed) {
            Refuse("is damaged: it does not hold a file that its install.ini lists: ", nullptr,
                   &entry);
        }
    };
    name(desc::InstallIni, true);
    if (!readme.empty()) name(readme, true);
    const IniSection files(PackedIniPath(), desc::Files);
    for (int index = 1; index <= total; ++index) {
        name(files.ReadString(desc::FileKey(index), L""), entriesNeeded);
    }
    size_t unnamed = named.find('\0');
    if (unnamed != std::string::npos) {
        Refuse("is not listed in its install.ini", &packed.files[unnamed].name);
    }
    if (const PackedFile* file = packed.find(readme)) {
        sys::OpenFile exe;
        sys::Status st = exe.open(sys::exePath());
        if (!st.ok()) Refuse("cannot be read: ", nullptr, &st.description());
        CheckBytes(exe, *file, nullptr);
    }
}

}  // namespace

void CheckPackedFiles(const PackedFiles& packed, const std::wstring& readme, int total,
                      bool entriesNeeded) {
    if (packed.empty()) return;
    ReportRefusal([&] { CheckListed(packed, readme, total, entriesNeeded); });
}

const PackedFile* PackedFiles::find(const std::wstring& entry) const {
    auto found = byName.find(KeyOf(entry));
    return found == byName.end() ? nullptr : &files[found->second];
}

sys::Status ReadPackedStart(const PackedFile& file, size_t maxBytes, std::string& bytes) {
    sys::OpenFile exe;
    sys::Status st = exe.open(sys::exePath());
    if (!st.ok()) return st;
    return exe.read(
        file.offset,
        static_cast<size_t>(std::min<int64_t>(file.length, static_cast<int64_t>(maxBytes))), bytes);
}
