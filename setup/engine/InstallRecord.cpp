#include "setup/engine/InstallRecord.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/SafePath.h"
#include "platform/names.h"
#include "platform/text.h"
#include "setup/engine/FileSteps.h"
#include "setup/engine/KeepFolders.h"
#include "setup/engine/Links.h"
#include "setup/engine/TextLines.h"

namespace {

constexpr char RecordHeading[] = "Quillet installation record 1";

std::string Utf8(const std::wstring& s) {
    return text::toUtf8(s);
}

// The record's line 2: "Record", its number and the highest kept number.
bool ParseHead(const std::string& line, long long& number, long long& lastKeep) {
    const std::vector<std::string> head = FieldsOf(line);
    return head.size() == 3 && head[0] == "Record" &&
           ParseNumber(head[1], 10, 1'000'000'000, number) &&
           ParseNumber(head[2], 10, 1'000'000'000, lastKeep);
}

}  // namespace

std::string FileFields(const RecordedFile& f) {
    return text::join({std::to_string(f.size), "\t", Utf8(sha256::hex(f.sha))});
}

bool ParseFileFields(const std::string& size, const std::string& sha, RecordedFile& file) {
    long long n = 0;
    if (!ParseNumber(size, 10, 999'999'999'999LL, n)) return false;
    std::optional<sha256::Digest> digest = sha256::fromHex(text::fromUtf8(sha));
    if (!digest) return false;
    file = {n, *digest};
    return true;
}

std::string AttributesField(uint32_t attributes) {
    return Utf8(text::lower(text::hex(attributes)));
}

bool ParseAttributesField(const std::string& s, uint32_t& attributes) {
    long long n = 0;
    if (!ParseNumber(s, 16, 0xffffffffLL, n)) return false;
    attributes = static_cast<uint32_t>(n);
    return true;
}

int InstallRecord::find(const std::wstring& packageName) const {
    for (size_t i = 0; i < packages.size(); ++i) {
        if (packages[i].name == packageName) return static_cast<int>(i);
    }
    return -1;
}

std::vector<InstallRecord::Above> InstallRecord::above(size_t package) const {
    // Each name's writer, the newer ones first overwritten by the older, so that
    // the nearest to `package` stays.
    std::map<std::wstring, Above> writers;
    for (size_t i = packages.size(); i-- > package + 1;) {
        const std::vector<RecordedTarget>& targets = packages[i].targets;
        for (size_t j = 0; j < targets.size(); ++j) {
            writers[names::upper(targets[j].name)] = {static_cast<int>(i), static_cast<int>(j)};
        }
    }
    std::vector<Above> out;
    for (const RecordedTarget& t : packages[package].targets) {
        auto w = writers.find(names::upper(t.name));
        out.push_back(w == writers.end() ? Above{} : w->second);
    }
    return out;
}

void PassOldFile(const RecordedTarget& below, RecordedTarget& later) {
    later.replaced = below.replaced;
    later.keep = below.keep;
    later.attributes = below.attributes;
    later.old = below.old;
}

TakenOut TakeOutForUpdate(InstallRecord& record, const std::wstring& packageName) {
    TakenOut out;
    const int found = record.find(packageName);
    if (found < 0) return out;
    const size_t p = static_cast<size_t>(found);
    const std::vector<InstallRecord::Above> above = record.above(p);
    for (size_t i = 0; i < above.size(); ++i) {
        RecordedTarget& t = record.packages[p].targets[i];
        (above[i].package < 0 ? out.newest : out.covered).push_back(std::move(t));
    }
    record.packages.erase(record.packages.begin() + found);
    return out;
}

std::wstring RecordFolderOf(const std::wstring& folder) {
    return text::join({folder, "\\", RecordFolderName});
}

std::wstring RecordPathOf(const std::wstring& folder) {
    return text::join({RecordFolderOf(folder), "\\RECORD"});
}

std::wstring RecordDraftOf(const std::wstring& folder) {
    return text::join({RecordPathOf(folder), ".NEW"});
}

std::wstring RecordReadmeOf(const std::wstring& folder) {
    return text::join({RecordFolderOf(folder), "\\README.TXT"});
}

std::wstring TakeBackProgramOf(const std::wstring& folder) {
    return text::join({RecordFolderOf(folder), "\\SETUP.EXE"});
}

std::wstring RecordKeepFolderOf(const std::wstring& folder, int keep) {
    return KeepFolderIn(RecordFolderOf(folder), keep);
}

std::wstring RecordKeptFileOf(const std::wstring& folder, int keep) {
    return KeptFileIn(RecordFolderOf(folder), keep);
}

std::wstring RecordKeptNameOf(int keep) {
    return KeptFileIn(RecordFolderName, keep);
}

std::string FormatRecord(const InstallRecord& record) {
    std::string out = text::join({RecordHeading, "\nRecord\t", std::to_string(record.number), "\t",
                                  std::to_string(record.lastKeep), "\n"});
    for (const RecordedPackage& p : record.packages) {
        out += text::join({"Package\t", Utf8(OneLine(p.name)), "\t", Utf8(OneLine(p.author)), "\t",
                           std::to_string(p.game == 1 || p.game == 2 ? p.game : 0), "\t",
                           Utf8(OneLine(p.time))});
        // The version and the address are the line's last fields, where it has
        // them: a record of an installer that had neither reads as packages
        // without them.
        if (!p.version.empty() || !p.address.empty()) {
            out += text::join({"\t", Utf8(OneLine(p.version))});
        }
        if (!p.address.empty()) out += text::join({"\t", Utf8(OneLine(p.address))});
        out += "\n";
        for (const RecordedTarget& t : p.targets) {
            if (t.replaced) {
                out += text::join({"Replace\t", FileFields(t.put), "\t", std::to_string(t.keep),
                                   "\t", AttributesField(t.attributes), "\t", FileFields(t.old),
                                   "\t", Utf8(t.name), "\n"});
            } else {
                out += text::join({"Put\t", FileFields(t.put), "\t", Utf8(t.name), "\n"});
            }
        }
    }
    out += "End\n";
    return out;
}

bool ParseRecord(const std::string& bytes, InstallRecord& record, std::wstring& why) {
    record = InstallRecord{};
    std::vector<std::string> lines = LinesOf(bytes);
    if (lines.size() < 3 || lines[0] != RecordHeading || lines.back() != "End") {
        why = L"it is cut short, or it is not one that the installer wrote";
        return false;
    }
    long long number = 0, lastKeep = 0;
    if (!ParseHead(lines[1], number, lastKeep)) {
        why = L"its line 2 cannot be read";
        return false;
    }
    record.number = static_cast<int>(number);
    record.lastKeep = static_cast<int>(lastKeep);
    std::set<long long> keeps;
    std::set<std::wstring> packageNames;
    std::set<std::wstring> targetsOfPackage;
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::wstring line =
            text::join({"its line ", text::dec(static_cast<long long>(i + 1))});
        std::vector<std::string> f = FieldsOf(lines[i]);
        if (f.size() >= 5 && f.size() <= 7 && f[0] == "Package") {
            long long game = 0;
            RecordedPackage p{
                text::fromUtf8(f[1]), text::fromUtf8(f[2]), 0, text::fromUtf8(f[4]), {}, {}, {}};
            if (f.size() > 5) p.version = text::fromUtf8(f[5]);
            if (f.size() > 6) p.address = text::fromUtf8(f[6]);
            if (!ParseNumber(f[3], 10, 2, game) || !packageNames.insert(p.name).second) {
                why = text::join({line, " cannot be read"});
                return false;
            }
            p.game = static_cast<int>(game);
            record.packages.push_back(std::move(p));
            targetsOfPackage.clear();
            continue;
        }
        RecordedTarget t;
        long long keep = 0;
        bool read = false;
        if (f.size() == 4 && f[0] == "Put") {
            read = ParseFileFields(f[1], f[2], t.put);
            t.name = text::fromUtf8(f[3]);
        } else if (f.size() == 8 && f[0] == "Replace") {
            read = ParseFileFields(f[1], f[2], t.put) && ParseNumber(f[3], 10, lastKeep, keep) &&
                   keep > 0 && ParseAttributesField(f[4], t.attributes) &&
                   ParseFileFields(f[5], f[6], t.old);
            t.name = text::fromUtf8(f[7]);
            t.replaced = true;
            t.keep = static_cast<int>(keep);
        }
        if (!read || record.packages.empty()) {
            why = text::join({line, " cannot be read"});
            return false;
        }
        if (t.replaced && !keeps.insert(keep).second) {
            why = text::join({line, " names a kept file that another line names"});
            return false;
        }
        // A record is read from the game folder, where anyone may have written
        // it: it may name nothing outside that folder and nothing of the
        // installer's own folders.
        std::wstring refusal = RefusalOf(t.name);
        if (!refusal.empty()) {
            why = text::join({"it names '", t.name, "', which ", refusal});
            return false;
        }
        if (!targetsOfPackage.insert(names::upper(t.name)).second) {
            why = text::join({line, " names a file that its package names already"});
            return false;
        }
        record.packages.back().targets.push_back(std::move(t));
    }
    return true;
}

std::wstring DamagedRecordText(const std::wstring& folder, const std::wstring& why) {
    return text::join({"The installer's record of the add-ons installed into '", folder,
                       "' (the file '", RecordPathOf(folder), "') cannot be used: ", why, "."});
}

std::wstring SetRecordAsideText(const std::wstring& folder) {
    return text::join(
        {"move the folder '", RecordFolderOf(folder),
         "' out of the game folder, to the desktop for one, and keep it: it holds the game's "
         "files that the add-ons replaced, which you can copy back by hand."});
}

std::wstring LinkInRecordFolder(const std::wstring& folder, bool whole) {
    std::wstring rootReal;
    if (!sys::folderExists(RecordFolderOf(folder)) || !sys::realPath(folder, rootReal).ok()) {
        return L"";
    }
    return LinkInTree(RecordFolderOf(folder), rootReal, RecordFolderName, whole);
}

namespace {

RecordState ReadRecordFile(const std::wstring& folder, InstallRecord& record, std::wstring& why) {
    if (!sys::fileExists(RecordPathOf(folder))) {
        // A record folder without its record is one that a killed first
        // installation left, or damage: in either case nothing is recorded.
        return RecordState::Absent;
    }
    // No record the installer writes comes near this size.
    constexpr int64_t MaxRecordBytes = 256 << 20;
    int64_t length = 0;
    std::string bytes;
    sys::Status st = sys::readFileStart(RecordPathOf(folder), MaxRecordBytes, bytes, length);
    if (st.ok() && length > MaxRecordBytes) {
        st = sys::Status::failure(sys::errOverflow, "it is too large");
    }
    if (!st.ok()) {
        why = st.description();
        return RecordState::Damaged;
    }
    return ParseRecord(bytes, record, why) ? RecordState::Read : RecordState::Damaged;
}

}  // namespace

RecordState ReadRecord(const std::wstring& folder, InstallRecord& record, std::wstring& why) {
    record = InstallRecord{};
    why = LinkInRecordFolder(folder);
    if (!why.empty()) return RecordState::Damaged;
    return ReadRecordFile(folder, record, why);
}

RecordState ReadRecordInTransaction(const std::wstring& folder, InstallRecord& record,
                                    std::wstring& why) {
    record = InstallRecord{};
    why = LinkInRecordFolder(folder, false);
    if (!why.empty()) return RecordState::Damaged;
    return ReadRecordFile(folder, record, why);
}

bool ReadRecordNumber(const std::wstring& folder, int& number) {
    number = 0;
    if (!sys::fileExists(RecordPathOf(folder))) return true;
    // The heading and line 2 fit in this many bytes.
    constexpr size_t HeadBytes = 128;
    std::string bytes;
    int64_t length = 0;
    if (!sys::readFileStart(RecordPathOf(folder), HeadBytes, bytes, length).ok()) return false;
    const std::vector<std::string> lines = LinesOf(bytes);
    long long n = 0, lastKeep = 0;
    // The second line is whole where a third begins.
    if (lines.size() < 3 || lines[0] != RecordHeading || !ParseHead(lines[1], n, lastKeep)) {
        return false;
    }
    number = static_cast<int>(n);
    return true;
}

sys::Status WriteRecordDraft(const std::wstring& folder, const InstallRecord& record) {
    return sys::writeFileDurably(RecordDraftOf(folder), FormatRecord(record));
}

sys::Status CommitRecord(const std::wstring& folder) {
    if (!sys::fileExists(RecordPathOf(folder))) {
        return MoveConfirmed(RecordDraftOf(folder), RecordPathOf(folder));
    }
    return ReplaceConfirmed(RecordDraftOf(folder), RecordPathOf(folder));
}

sys::Status HashIfThere(const std::wstring& path, std::optional<RecordedFile>& now) {
    now.reset();
    if (!sys::fileExists(path)) return sys::Status::success();
    RecordedFile file;
    sys::Status st = HashFile(path, file);
    if (st.ok()) now = file;
    return st;
}

sys::Status HashFile(const std::wstring& path, RecordedFile& file, const sys::Span& span) {
    sys::OpenFile in;
    sys::Status st = in.open(path);
    if (!st.ok()) return st;
    constexpr int64_t Piece = 1 << 20;
    sha256::Hasher hasher;
    std::string bytes;
    const int64_t length = span.length >= 0 ? span.length : in.length();
    const int64_t end = span.offset + length;
    for (int64_t at = span.offset; at < end && st.ok(); at += static_cast<int64_t>(bytes.size())) {
        st = in.read(at, static_cast<size_t>(std::min(Piece, end - at)), bytes);
        if (st.ok() && bytes.empty()) st = sys::Status::failure(sys::errDamaged, "cut short");
        hasher.add(bytes.data(), bytes.size());
    }
    file = {length, hasher.finish()};
    return st;
}
