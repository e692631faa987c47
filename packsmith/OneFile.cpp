#include "packsmith/OneFile.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "common/OneFileFormat.h"
#include "common/SafePath.h"
#include "platform/crc32.h"
#include "platform/exelayout.h"
#include "platform/names.h"
#include "platform/profilefile.h"
#include "platform/sha256.h"
#include "platform/text.h"
#include "platform/threads.h"

namespace {

using sys::Status;

// The largest file a ZIP archive without its 64-bit extension can be.
constexpr uint64_t LargestArchive = 0xffffffffu;

// A file of the archive: where its bytes come from and the name it goes in under.
struct Member {
    std::wstring source;  // in the package folder; empty for the packed install.ini
    std::wstring name;    // as the package names it, "/" between folders
    RecordedFile file;    // its size as found before packing; its digest once packed
    onefile::Entry entry;
};

// The package as the installer reads it, and the archive that holds it.
struct Package {
    std::string ini;                        // the bytes of the folder's install.ini
    std::vector<Member> members;            // install.ini, the readme, each file once
    int readme = -1;                        // the readme's member, -1 without a readme
    std::vector<size_t> files;              // the member of each of File1..FileN
    std::map<std::wstring, size_t> byName;  // each member's name in capitals
};

// A refusal whose text is the parts in a row.
Status refusal(int32_t number, std::initializer_list<std::wstring_view> parts) {
    std::wstring why;
    for (std::wstring_view part : parts) why += part;
    return Status::failure(number, why);
}

std::wstring slashed(std::wstring name) {
    for (wchar_t& c : name) {
        if (c == L'\\') c = L'/';
    }
    return name;
}

// A number of section install.ini that the installer holds to a range
// (mmType, Timer, TotalFiles): refused as the installer refuses it.
Status CheckNumber(const std::wstring& ini, const wchar_t* key, int32_t largest, int32_t& value) {
    value = ReadIniInt(ini, desc::Main, key, 0);
    if (value >= INT16_MIN && value <= largest) return Status::success();
    return refusal(sys::errOverflow,
                   {L"The key ", key, L" of install.ini holds ", text::dec(value),
                    L", which is beyond what the installer supports (the largest number it takes "
                    L"is ",
                    text::dec(largest), L", the smallest ", text::dec(INT16_MIN), L")."});
}

// Why the package's readme or entry `name` cannot go into the archive; "" when it can.
std::wstring RefusalInArchive(const std::wstring& name) {
    std::wstring why = RefusalOf(name);
    if (why.empty() && names::same(slashed(name), desc::InstallIni)) {
        why =
            L"the one-file package holds its own install.ini in that place (with the checks of "
            L"the package's files)";
    }
    return why;
}

// Adds the file `name` of the folder to the archive, once however often the
// package names it, and gives its member.
Status AddMember(Package& p, const std::wstring& folder, const std::wstring& name,
                 const std::wstring& what, size_t& member) {
    std::wstring inArchive = slashed(name);
    auto [known, added] = p.byName.try_emplace(names::upper(inArchive), p.members.size());
    member = known->second;
    if (!added) return Status::success();
    Member m;
    m.source = text::join({folder, "\\", name});
    m.name = inArchive;
    sys::FileInfo info;
    if (!sys::fileInfo(m.source, info).ok()) {
        return refusal(sys::errFileNotFound,
                       {what, L" names the file '", name,
                        L"', which is not in the package folder '", folder, L"'."});
    }
    m.file.size = info.length;
    p.members.push_back(std::move(m));
    return Status::success();
}

// Reads the package of `folder` by the installer's rules: its numbers, its
// readme (key Readme) and the entries File1 to File<TotalFiles> of section Files.
Status ReadPackage(const std::wstring& folder, Package& p) {
    const std::wstring ini = text::join({folder, "\\", desc::InstallIni});
    if (!sys::folderExists(folder)) {
        return refusal(sys::errPathNotFound,
                       {L"The package folder '", folder, L"' does not exist."});
    }
    if (!sys::fileExists(ini) || !sys::readFile(ini, p.ini).ok()) {
        return refusal(sys::errFileNotFound, {L"There is no install.ini in the package folder '",
                                              folder, L"', so there is no package to pack."});
    }
    int32_t total = 0, unused = 0;
    Status st = CheckNumber(ini, desc::MmType, INT16_MAX, unused);
    if (st.ok()) st = CheckNumber(ini, desc::Timer, INT16_MAX, unused);
    // The installer's 16-bit file counter has to reach TotalFiles + 1.
    if (st.ok()) st = CheckNumber(ini, desc::TotalFiles, INT16_MAX - 1, total);
    if (!st.ok()) return st;
    p.members.emplace_back();
    p.members.back().name = desc::InstallIni;

    std::wstring readme = ReadIniString(ini, desc::Main, desc::Readme, L"");
    if (!readme.empty()) {
        std::wstring why = RefusalInArchive(readme);
        if (!why.empty()) {
            return refusal(sys::errRefusedPath,
                           {L"The package readme ('", readme, L"') was refused: ", why, L"."});
        }
        size_t member = 0;
        st = AddMember(p, folder, readme, L"The key Readme", member);
        if (!st.ok()) return st;
        p.readme = static_cast<int>(member);
    }

    const IniSection files(ini, desc::Files);
    for (int index = 1; index <= total; ++index) {
        const std::wstring key = desc::FileKey(index);
        std::wstring name = files.ReadString(key, L"");
        std::wstring why = RefusalInArchive(name);
        if (!why.empty()) {
            return refusal(sys::errRefusedPath, {L"The package entry ", key, L" ('", name,
                                                 L"') was refused: ", why, L"."});
        }
        size_t member = 0;
        st = AddMember(p, folder, name, text::join({"The package entry ", key}), member);
        if (!st.ok()) return st;
        p.files.push_back(member);
    }
    return Status::success();
}

// Section Integrity: the size and digest of the readme and of each entry.
std::string IntegrityText(const Package& p) {
    auto line = [&](const std::wstring& key, const Member& m) {
        return text::join({key, "=", onefile::IntegrityValue(m.file), text::CRLF});
    };
    std::wstring section =
        text::join({"[", std::wstring(onefile::IntegritySection), "]", text::CRLF,
                    onefile::FormatKey, "=", onefile::IntegrityFormat, text::CRLF});
    if (p.readme >= 0) section += line(desc::Readme, p.members[static_cast<size_t>(p.readme)]);
    for (size_t i = 0; i < p.files.size(); ++i) {
        section += line(desc::FileKey(static_cast<int>(i + 1)), p.members[p.files[i]]);
    }
    return text::toUtf8(section);  // ASCII
}

// The folder's install.ini with `section` (ASCII text) in place of any section
// Integrity it has, in the file's own form: ANSI, or UTF-8 or UTF-16 after
// their byte-order marks, as the profile functions read it. Every other line
// stays as its bytes are.
std::string PackedIni(const std::string& bytes, const std::string& section) {
    profilefile::Encoding form = profilefile::Encoding::Ansi;
    profilefile::decode(bytes, form);
    const bool wide =
        form == profilefile::Encoding::Utf16le || form == profilefile::Encoding::Utf16be;
    const bool bigEndian = form == profilefile::Encoding::Utf16be;
    const size_t mark = form == profilefile::Encoding::Utf8 ? profilefile::Utf8Mark.size()
                        : wide                              ? profilefile::Utf16leMark.size()
                                                            : 0;
    const size_t unit = wide ? 2 : 1;
    // An odd last byte of a UTF-16 file is never read.
    const size_t end = mark + (bytes.size() - mark) / unit * unit;
    auto at = [&](size_t i) {
        auto byte = [&](size_t k) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[k])); };
        if (!wide) return byte(i);
        return bigEndian ? (byte(i) << 8) | byte(i + 1) : byte(i) | (byte(i + 1) << 8);
    };
    auto lineEnd = [&](size_t i) { return at(i) == '\r' || at(i) == '\n'; };
    auto encoded = [&](std::string_view ascii) {
        if (!wide) return std::string(ascii);
        std::string out;
        for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        return out;
    };

    std::string out = bytes.substr(0, mark);
    bool skipping = false, ended = true;
    for (size_t pos = mark; pos < end;) {
        size_t stop = pos;
        while (stop < end && !lineEnd(stop)) stop += unit;
        size_t next = stop;
        while (next < end && lineEnd(next)) next += unit;
        profilefile::Encoding ignored;
        std::wstring decoded =
            profilefile::decode(bytes.substr(0, mark) + bytes.substr(pos, stop - pos), ignored);
        std::wstring_view line = profilefile::trim(decoded);
        size_t close = line.rfind(L']');
        if (!line.empty() && line.front() == L'[' && close != std::wstring_view::npos) {
            skipping = profilefile::sameName(profilefile::trim(line.substr(1, close - 1)),
                                             onefile::IntegritySection);
        }
        if (!skipping) {
            out.append(bytes, pos, next - pos);
            ended = next > stop;
        }
        pos = next;
    }
    if (!ended) out += encoded("\r\n");
    return out + encoded(section);
}

// The archive's length when every member has the given lengths.
uint64_t ArchiveLength(const Package& p, uint64_t imageEnd) {
    uint64_t length = imageEnd;
    for (const Member& m : p.members) {
        length += 2 * m.entry.name.size() + onefile::LocalHeaderBytes + onefile::CentralHeaderBytes;
        length += static_cast<uint64_t>(m.file.size);
    }
    return length + onefile::endRecordLength(length);
}

// The file layer names the file it could not write; the author is told of the
// package, never of its temporary name.
Status NamingOutput(Status st, const std::wstring& partial, const std::wstring& output) {
    if (!st.ok() && st.description().find(partial) != std::wstring::npos) {
        st = Status::failure(
            st.number(),
            text::join({"'", output,
                        "': ", (st.cause().empty() ? L"it could not be written" : st.cause())}),
            st.cause());
    }
    return st;
}

// The bytes of the files to pack, read on workers a few files ahead of the
// writer: each file by one worker, in blocks, whose SHA-256 it takes as it reads
// them; the writer takes the blocks in the order of the archive. A worker keeps
// at most Ahead blocks waiting, so the file the writer is at always moves on.
class PackReaders {
public:
    static constexpr size_t Block = 256 << 10;
    static constexpr int Ahead = 32;

    explicit PackReaders(std::vector<Member>& members)
        : members_(members), flows_(members.size()), queued_(Threads) {
        workers_ = std::make_unique<sys::Workers>(Threads, [this](int w) { read(w); });
    }
    ~PackReaders() {
        {
            Hold hold(lock_);
            stop_ = true;
        }
        room_.wakeAll();
        workers_.reset();
    }

    // The next block of member `i` into `block`; false at the file's end, with
    // the file's digest in place, or at a failure to read it (`st`). The block
    // given back is read into again: the memory is not made anew for each.
    bool next(size_t i, std::string& block, Status& st) {
        Hold hold(lock_);
        if (block.capacity() >= Block) spare_.push_back(std::move(block));
        Flow& f = flows_[i];
        waitingFor_ = i;
        while (f.taken == f.blocks.size() && !f.ended) arrived_.wait(lock_);
        waitingFor_ = None;
        if (f.taken == f.blocks.size()) {
            st = f.status;
            return false;
        }
        block = std::move(f.blocks[f.taken++]);
        if (queued_[static_cast<size_t>(f.worker)]-- == Ahead) room_.wakeAll();
        return true;
    }

private:
    static constexpr int Threads = 4;
    static constexpr size_t None = SIZE_MAX;
    using Hold = std::lock_guard<sys::Mutex>;
    struct Flow {
        std::vector<std::string> blocks;  // those before `taken` are the writer's
        size_t taken = 0;
        bool ended = false;
        int worker = 0;
        Status status;
    };

    void read(int w) {
        for (;;) {
            size_t i = 0;
            {
                Hold hold(lock_);
                while (next_ < members_.size() && members_[next_].source.empty()) ++next_;
                if (stop_ || next_ == members_.size()) return;
                i = next_++;
                flows_[i].worker = w;
            }
            Status st = readMember(w, i);
            Hold hold(lock_);
            flows_[i].status = st;
            flows_[i].ended = true;
            if (waitingFor_ == i) arrived_.wakeAll();
        }
    }

    // Reads member `i`, which must still have the length that it had when it was
    // measured: install.ini's section rests on it.
    Status readMember(int w, size_t i) {
        Member& m = members_[i];
        sys::OpenFile file;
        Status st = file.open(m.source);
        if (st.ok() && file.length() != m.file.size) {
            return refusal(
                sys::errPathFileAccess,
                {L"The file '", m.source, L"' changed while it was packed (it had ",
                 text::dec(static_cast<long long>(m.file.size)), L" bytes, then ",
                 text::dec(static_cast<long long>(file.length())), L"). Pack the package again."});
        }
        sha256::Hasher hasher;
        for (int64_t at = 0; st.ok() && at < m.file.size;) {
            std::string block;
            {
                Hold hold(lock_);
                if (!spare_.empty()) {
                    block = std::move(spare_.back());
                    spare_.pop_back();
                }
            }
            st = file.read(at, static_cast<size_t>(std::min<int64_t>(Block, m.file.size - at)),
                           block);
            if (!st.ok()) break;
            at += static_cast<int64_t>(block.size());
            hasher.add(block.data(), block.size());
            Hold hold(lock_);
            while (!stop_ && queued_[static_cast<size_t>(w)] >= Ahead) room_.wait(lock_);
            if (stop_) return Status::success();
            flows_[i].blocks.push_back(std::move(block));
            ++queued_[static_cast<size_t>(w)];
            if (waitingFor_ == i) arrived_.wakeAll();
        }
        m.file.sha = hasher.finish();
        return st;
    }

    std::vector<Member>& members_;
    std::vector<Flow> flows_;         // guarded by lock_, as are the five below
    std::vector<int> queued_;         // each worker's blocks waiting for the writer
    std::vector<std::string> spare_;  // blocks the writer is done with
    size_t next_ = 0;                 // the next member to read
    bool stop_ = false;
    size_t waitingFor_ = None;  // the member the writer waits for
    sys::Mutex lock_;
    sys::Condition arrived_;  // a block or the end of that member
    sys::Condition room_;     // a worker may read another block
    std::unique_ptr<sys::Workers> workers_;
};

// Writes the archive after `image`. Every file is read once: its CRC-32 (here)
// and its digest (by the reader) are taken of the very bytes written, and its
// length is held to the one found before, on which install.ini's own length
// rests. install.ini goes first with room for its section, which is written
// once the digests are known.
Status WriteArchive(sys::FileWriter& out, Package& p, const std::string& image) {
    Member& ini = p.members[0];
    std::string packedIni = PackedIni(p.ini, IntegrityText(p));  // digests of zeros: room only
    PackReaders readers(p.members);  // which write the digests from here on
    Status st = out.write(image);
    uint64_t at = image.size();
    std::string block;
    for (size_t i = 0; i < p.members.size(); ++i) {
        Member& m = p.members[i];
        if (!st.ok()) return st;
        m.entry.offset = static_cast<uint32_t>(at);
        m.entry.size = static_cast<uint32_t>(m.file.size);
        st = out.write(onefile::localHeader(m.entry));
        if (!st.ok()) return st;
        if (m.source.empty()) {
            st = out.write(packedIni);
        } else {
            uint32_t crc = 0;
            while (st.ok() && readers.next(i, block, st)) {
                crc = crc32::update(crc, block.data(), block.size());
                st = out.write(block);
            }
            if (!st.ok()) return st;
            m.entry.crc = crc;
            st = out.writeAt(m.entry.offset + onefile::LocalCrcAt, onefile::le32(m.entry.crc));
        }
        at += onefile::LocalHeaderBytes + m.entry.name.size() + static_cast<uint64_t>(m.file.size);
    }
    if (!st.ok()) return st;
    // The section now holds the digests; its length is the same.
    packedIni = PackedIni(p.ini, IntegrityText(p));
    ini.entry.crc = crc32::update(0, packedIni.data(), packedIni.size());
    st = out.writeAt(ini.entry.offset + onefile::LocalCrcAt, onefile::le32(ini.entry.crc));
    if (st.ok())
        st = out.writeAt(ini.entry.offset + onefile::LocalHeaderBytes + ini.entry.name.size(),
                         packedIni);
    std::string directory;
    for (const Member& m : p.members) directory += onefile::centralHeader(m.entry);
    if (st.ok()) st = out.write(directory);
    if (st.ok()) {
        st = out.write(onefile::endRecord(static_cast<uint16_t>(p.members.size()),
                                          static_cast<uint32_t>(directory.size()),
                                          static_cast<uint32_t>(at), at + directory.size()));
    }
    return st;
}

}  // namespace

std::wstring OneFilePath(const std::wstring& packageFolder) {
    return text::join({packageFolder, ".exe"});
}

Status WriteOneFilePackage(const std::wstring& packageFolder, const std::wstring& installer,
                           const std::wstring& output) {
    std::string image;
    if (!sys::fileExists(installer) || !sys::readFile(installer, image).ok()) {
        return refusal(sys::errFileNotFound,
                       {L"The installer program '", installer,
                        L"' is missing, so the package cannot be put into one file."});
    }
    std::optional<exelayout::Layout> layout =
        exelayout::layoutOf(std::string_view(image).substr(0, exelayout::HeaderBytes));
    // What follows the image (a signature, a package of its own) stays behind,
    // and the headers no longer name a signature: the installer would take its
    // package to end where that signature began.
    const bool whole = layout && layout->imageEnd <= image.size();
    if (whole) image.resize(static_cast<size_t>(layout->imageEnd));
    if (!whole || !exelayout::clearCertificateEntry(image, *layout)) {
        return refusal(sys::errPathFileAccess,
                       {L"The installer program '", installer,
                        L"' is not a whole Windows program, so it cannot carry the package."});
    }

    Package p;
    Status st = ReadPackage(packageFolder, p);
    if (!st.ok()) return st;
    for (Member& m : p.members) m.entry.name = text::toUtf8(m.name);
    p.members[0].file.size = static_cast<int64_t>(PackedIni(p.ini, IntegrityText(p)).size());
    uint64_t length = ArchiveLength(p, image.size());
    if (length > LargestArchive) {
        return refusal(
            sys::errOverflow,
            {L"The one-file package would have ", text::dec(static_cast<long long>(length)),
             L" bytes, more than the 4 GB (4294967295 bytes) that a ZIP archive holds. "
             L"Hand out this package as a folder, or split it into smaller packages."});
    }

    const std::wstring partial = text::join({output, ".partial"});
    // What a builder killed while it packed left there goes first: a hidden
    // file is not written over.
    st = sys::fileExists(partial) ? sys::deleteFile(partial) : Status::success();
    if (st.ok()) {
        sys::FileWriter out;
        st = out.create(partial);
        if (st.ok()) st = WriteArchive(out, p, image);
        if (st.ok()) st = out.finish();
    }
    if (st.ok()) st = sys::replaceFile(partial, output);
    if (!st.ok() && sys::fileExists(partial)) sys::deleteFile(partial);
    return NamingOutput(st, partial, output);
}
