// Files and processes as the programs see them. Paths are Windows paths
// ("C:\Games\Midtown Madness 2"), joined by the callers with "\"; the host
// build maps them onto its own file system (platform/hostpath.h). A path may be
// longer than the 260 characters of a plain Windows path: the Windows build then
// hands it to the system whole (as "\\?\C:\...").
//
// Every operation that can fail returns a Status; a failed Status carries an
// error number and a description in the style of the programs' error report,
// so a caller can hand it on to the user as it stands.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace sys {

// Error numbers the file layer reports. They follow the classic run-time
// numbering, which is what the error report's web page explains.
enum ErrorNumber : int32_t {
    errOverflow = 6,
    errFileNotFound = 53,
    errFileAlreadyOpen = 55,
    errFileExists = 58,
    errDiskFull = 61,
    errPastEnd = 62,  // a read beyond the end of a file
    errDeviceUnavailable = 68,
    errPermissionDenied = 70,
    errPathFileAccess = 75,
    errPathNotFound = 76,
    errDamaged = 321,        // a package file that is not what its package records
    errUnsupported = 445,    // what the volume cannot do (a hard link on FAT)
    errCannotStart = 31000,  // a program or address could not be started
    errRefusedPath = 31001,  // a path that would leave its folder
};

// One pointer: null on success, so that the many calls that succeed make,
// move and destroy nothing; a failure's number and texts are held behind it.
class Status {
public:
    Status() = default;
    Status(const Status& other);
    Status& operator=(const Status& other);
    Status(Status&& other) noexcept : failure_(other.failure_) { other.failure_ = nullptr; }
    Status& operator=(Status&& other) noexcept {
        std::swap(failure_, other.failure_);
        return *this;
    }
    ~Status() {
        if (failure_) release(failure_);
    }

    bool ok() const { return failure_ == nullptr; }
    int32_t number() const { return failure_ ? failure_->number : 0; }  // 0: success
    const std::wstring& description() const;                            // empty on success
    // The reason alone, without the file ("Access is denied"), where the system
    // gave one; for a message that names the file in its own way.
    const std::wstring& cause() const;

    static Status success() { return {}; }
    // Out of line: the texts are made once here, not at each of the many callers.
    // A number of 0 is success, whatever the texts.
    [[gnu::noinline]] static Status failure(int32_t number, text::Part description,
                                            text::Part cause = std::wstring_view());

private:
    struct Failure {
        int32_t number;
        std::wstring description;
        std::wstring cause;
    };
    [[gnu::noinline]] static void release(Failure* failure);
    Failure* failure_ = nullptr;
};

// The running executable's full path, and the folder that holds it (without a
// closing "\").
std::wstring exePath();
std::wstring exeFolder();

// The local time as "YYYY-MM-DD HH:MM".
std::wstring localTime();

// Everything on the command line after the program's name, as one text.
std::wstring commandLineArgs();

// A program that has to remove its own file (the take-back program in a game
// folder's record folder, which removes that folder when the last add-on goes)
// runs again from a copy, and the program it ran from ends once the copy is done.
//
// runFromCopy makes a new folder CopyFolderPrefix + a number in copiesFolder(),
// which only this user (an elevated run: only the administrators and the system)
// may open, writes the running program's file into it and holds the copy so
// that no other program can write, replace, rename or remove it, or the folder,
// until this program ends: the bytes are checked through the held handle against
// those read from the running program's file, and the started process's image
// against the held file, before its first instruction runs. It starts the copy
// with the same command line and waits until it ends: `handedBack` is the exit
// code the copy handed back, or nothing when it ended without (killed,
// crashed). A copy takes no handle of its starter's but the two of the handover.
// It fails, with nothing started, where any of that cannot be done.
Status runFromCopy(std::optional<int>& handedBack);

// The folder in which runFromCopy makes its copies' folders, without a closing
// backslash: the user's temporary folder; in an elevated run, Windows' own
// ("C:\Windows\Temp"), in which the user's other programs, which run without
// elevation, can make entries of their own but cannot rename or remove those of
// others. Empty when the system does not say.
std::wstring copiesFolder();
constexpr const wchar_t* CopyFolderPrefix = L"Quillet-copy-";

// In a copy that runFromCopy started: the path of the program that started it.
// Empty in any other run.
std::wstring starterPath();

// In a copy that runFromCopy started: removes the file `path`, and then its
// folder if nothing else is left in it, once the starter has ended (endAsCopy).
// Nothing in any other run.
void removeAfterStarter(const std::wstring& path);

// The end of a copy that runFromCopy started: hands `exitCode` back to the
// starter, waits until it has ended (half a minute at most) and makes the
// removals asked for. Nothing in any other run. A program that may run as a
// copy has it called as it ends (ui::atProgramEnd), which is on every road but
// a crash (whose code the starter then takes).
void endAsCopy(int exitCode);

// Copies a file to `to` (replacing a file of that name) and sends the copy's data
// to the disk on the handle that wrote it, so that a move that follows gives its
// new name to a complete file even if the power fails right after. The copy keeps
// the source's time stamp and attributes, except that it is never read-only.
// A failed copy removes what it wrote of `to`.
//
// With a span, the copy is of that part of `from` alone (a file packed inside
// another); a source that ends before the span does fails the copy. `written`,
// when given, sees every byte of the copy, in order, once it has been written
// (on the thread that copies).
struct Span {
    int64_t offset = 0;
    int64_t length = -1;  // -1: to the end of the file
};
using BytesWritten = std::function<void(const char* data, size_t size)>;
Status copyDurably(const std::wstring& from, const std::wstring& to, const Span& span = {},
                   const BytesWritten& written = {});

// Writes `bytes` to a file (replacing a file of that name) and sends them to the
// disk before it returns.
Status writeFileDurably(const std::wstring& path, const std::string& bytes);

// A file written in one pass from its start, made of parts: bytes, and whole
// files copied in. Bytes already written can be written over (a header filled
// in once what follows it is known). What was written stays on the disk when the
// writer is not finished; the caller removes it.
class FileWriter {
public:
    FileWriter();
    ~FileWriter();  // closes the file, finished or not
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Makes the file (replacing one of that name) and opens it.
    Status create(const std::wstring& path);
    // Opens the file to add to its end, making it if there is none; other
    // programs may read it meanwhile.
    Status append(const std::wstring& path);
    // Adds bytes at the end.
    Status write(std::string_view bytes);
    // Adds the whole file `from`, to its end as it is when it is read; `written`
    // sees every byte of it, in order, once it has been written. On Windows no
    // other program can write to `from` while it is read.
    Status writeFile(const std::wstring& from, const BytesWritten& written);
    // Writes over bytes already written, `offset` bytes from the start.
    Status writeAt(uint64_t offset, std::string_view bytes);
    // Sends the file to the disk and closes it.
    Status finish();

private:
    struct Open;
    std::unique_ptr<Open> open_;
};

// Writes one line (a line end is added) to the console the program was started
// from: its standard output, or with `error` its standard error, when it has
// them (a script's pipe or file, a console), else the console of the program
// that started it, if that has one; nowhere otherwise. A console gets the text
// as it stands, a pipe or a file gets it as UTF-8.
void consoleLine(const std::wstring& line, bool error);

// Moves a file over another in one step (the target is replaced, or stays as it
// was if the move fails). Both paths lie on the same volume; a read-only target
// is not replaced.
Status replaceFile(const std::wstring& from, const std::wstring& to);

// Moves a file to a name that nothing has yet; fails with errFileExists,
// leaving both as they were, when `to` exists. Both paths lie on the same volume.
Status moveFile(const std::wstring& from, const std::wstring& to);

// Gives an existing file a second name, `link`, on the same volume (a hard
// link: both names are the same file, its data and its attributes). Fails where
// the volume has no hard links (FAT) with errUnsupported, and with errFileExists
// when `link` exists.
Status linkFile(const std::wstring& existing, const std::wstring& link);

// Where a path really leads: the full path of the file or folder it names once
// every link on the way is followed (a symbolic link, a junction, a mount
// point; under Wine, a Unix symbolic link, which it shows as a plain file or
// folder). Two paths lead to the same place when their real paths are the same
// by names::same. With `asRemoval` the file is opened as a move or a removal
// opens it, so the call fails as they would while another program holds the
// file open without letting it go (a game that runs).
Status realPath(const std::wstring& path, std::wstring& real, bool asRemoval = false);

// The whole content of a file.
Status readFile(const std::wstring& path, std::string& bytes);

// At most the first `maxBytes` bytes of a file (all of it when it is shorter),
// and the length of the whole file, so that a caller can show the start of a
// file of any size without holding all of it.
Status readFileStart(const std::wstring& path, size_t maxBytes, std::string& bytes,
                     int64_t& length);

// The length of a file in bytes.
Status fileLength(const std::wstring& path, int64_t& length);

// A file held open to read parts of it, one after another, without opening it
// again for each (the parts of a package packed into an exe). Others may read
// the file meanwhile.
class OpenFile {
public:
    OpenFile();
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    Status open(const std::wstring& path);
    int64_t length() const;  // as it was when opened
    // `size` bytes from `offset` on; fails with errPastEnd when the file ends
    // before them.
    Status read(int64_t offset, size_t size, std::string& bytes) const;

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// File attributes, with Windows' values. Only these are ever set or cleared.
enum Attribute : uint32_t {
    attrReadOnly = 0x1,
    attrHidden = 0x2,
    attrSystem = 0x4,
    attrFolder = 0x10,  // read only
    attrArchive = 0x20,
    // A reparse point (junction, symbolic link), as Windows shows it; read only.
    // Wine shows a Unix link to a folder so, and a Unix link to a file as a plain
    // file (realPath tells those apart).
    attrLink = 0x400,
};
constexpr uint32_t SettableAttributes = attrReadOnly | attrHidden | attrSystem | attrArchive;

// What one look-up tells of a file: its length and its attributes.
struct FileInfo {
    int64_t length = 0;
    uint32_t attributes = 0;
};
Status fileInfo(const std::wstring& path, FileInfo& info);  // a file, not a folder
Status setAttributes(const std::wstring& path, uint32_t attributes);

// The entries of a folder, in no particular order, with the name that each has
// on the disk, its short (8.3) name where the volume gives it one, and its
// attributes.
struct FolderEntry {
    std::wstring name;
    std::wstring shortName;  // empty where there is none
    uint32_t attributes = 0;
};
Status listEntries(const std::wstring& folder, std::vector<FolderEntry>& entries);

bool fileExists(const std::wstring& path);    // an existing file, not a folder
bool folderExists(const std::wstring& path);  // an existing folder

// Creates one folder level; the parent must exist. An existing folder is success.
Status makeDir(const std::wstring& path);

Status deleteFile(const std::wstring& path);
Status removeDir(const std::wstring& path);  // an empty folder

// A lock that one process at a time holds on a folder, for as long as it works
// there: a lock file in the folder, held open with no sharing. The system lets go
// of it when the process ends, however it ends (a kill too), and then removes the
// lock file if this lock made it. A lock file that is there already but that
// nothing holds (its process lost its power) is taken over at once as it stands,
// whatever its attributes: it is only opened to be read, never written to or
// removed, since it may be a link (and under Wine, removing a symbolic link
// removes the file it points to).
class FolderLock {
public:
    FolderLock();
    ~FolderLock();  // lets go of the lock
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock whose file is `lockFile`. Fails with errFileAlreadyOpen
    // while another holds it (try again later), and with the system's reason
    // when the lock file cannot be made (its folder cannot be written, or is not
    // there). Success at once when this lock is held already.
    Status take(const std::wstring& lockFile);

private:
    struct Held;
    std::unique_ptr<Held> held_;
};

// Starts a program as a separate process, its window shown normally and
// activated, without waiting for it. The path names the executable itself; it is
// handed over quoted, with no shell between, so blanks in folders are safe.
Status startProgram(const std::wstring& path);

// Opens a web address (http or https) in the user's default browser.
Status openInBrowser(const std::wstring& url);

// The current user's list of installed programs (Windows' Settings > Apps): an
// entry for each program, under a key name of its own, whose command the list
// runs to take the program back. The list offers only that: an entry can be
// neither changed nor repaired from it.
struct ProgramEntry {
    std::wstring key;          // the entry's key name ("Quillet.0123abcd")
    std::wstring displayName;  // what the list shows ("Downtown Cabs (Midtown Madness 2)")
    std::wstring publisher;
    std::wstring location;          // the folder the program is installed in
    std::wstring uninstallCommand;  // what the list runs to take the program back
    std::wstring icon;              // the program whose icon the list shows
    std::wstring installDate;       // "YYYYMMDD"
    // What a script or a management tool runs to take the program back without
    // a window (Windows' QuietUninstallString); empty: none.
    std::wstring quietUninstallCommand;
    std::wstring displayVersion;  // the program's version, as its author gives it
    std::wstring aboutAddress;    // the author's web address (URLInfoAbout)
    // The size the list shows, in KiB (EstimatedSize, a DWORD); 0: none given.
    uint32_t estimatedSizeKiB = 0;
    bool operator==(const ProgramEntry&) const = default;
};

// Makes the entry, or replaces the one of that key whole (nothing it held before
// stays). Key names are compared as the system compares them, letter case aside.
// A key that is empty, longer than 255 characters, or holds a backslash or a
// null character is refused with errRefusedPath, here and by removeProgramEntry.
Status writeProgramEntry(const ProgramEntry& entry);

// Removes the entry of that key; success also when there is none.
Status removeProgramEntry(const std::wstring& key);

// Every entry whose key starts with `prefix` (letter case aside), read back, in
// the order of their keys (names::less); a value an entry lacks reads as empty.
Status programEntries(const std::wstring& prefix, std::vector<ProgramEntry>& out);

// A text value of the machine's settings (the registry's HKEY_LOCAL_MACHINE)
// under `key` ("SOFTWARE\Microsoft\..."), as each view of them holds it: on
// 64-bit Windows the 32-bit programs' view (where a 32-bit program such as the
// games' own installer wrote it) and the 64-bit programs'; elsewhere the one
// view. A view that lacks the value, or holds one that is not a text, gives
// none; each text comes once, the 32-bit view's first.
std::vector<std::wstring> machineTexts(const std::wstring& key, const std::wstring& value);

// Writes the running program's image to `to` (replacing a file of that name),
// durably: as `to` + ".NEW", sent to the disk, then renamed onto `to`. Only the
// image is copied, not what may follow it in the file (the package of a one-file
// package, a signature), and the copy's headers no longer name a certificate
// table. When `to` is the running program's own file, or that of the program
// it is a copy of (runFromCopy), or already holds the bytes the copy would
// have, there is nothing to do.
Status copyOwnProgram(const std::wstring& to);

// The current drive ("c:") and folder ("C:\Games") of the process, the folder
// as long as it is.
std::wstring currentDrive();
std::wstring currentFolder();

// The folder Windows is installed in ("C:\Windows"). Wine starts a program there
// when the folder it was started from cannot be its current folder (a path of
// 259 characters or more).
std::wstring windowsFolder();

// The machine's drives, as drive letters with a colon ("c:"), in order, and a
// label for display ("c: [SYSTEM]").
struct Drive {
    std::wstring letter;  // "c:"
    std::wstring label;   // what the drive list shows
};
std::vector<Drive> drives();

// The current folder of a drive ("c:" -> "C:\Games"), its root when unknown.
std::wstring driveFolder(const std::wstring& drive);

// The subfolders and the files of a folder, in Windows' order of names. A file
// is listed when its name matches one of the ";"-separated wildcard patterns
// ("*.rtf;*.txt"). Both rules are names::less and names::matches (names.h).
Status listFolders(const std::wstring& folder, std::vector<std::wstring>& names);
Status listFiles(const std::wstring& folder, const std::wstring& patterns,
                 std::vector<std::wstring>& names);

}  // namespace sys
