// The record of the packages installed into a game folder: what lets a player
// take any of them back out, with the files it replaced put back.
//
// It lives in a folder of its own at the root of the game folder
// (RecordFolderName), which no entry of a package can name:
//     README.TXT   what the folder is, for the player who finds it
//     RECORD       the record itself
//     SETUP.EXE    the program that takes packages back (the installer's own image)
//     Kn\m         the old files the packages replaced, numbered record-wide,
//                  at most KeepsPerFolder to a folder
// RECORD lists the packages in the order they were installed (an update keeps
// a package's place), each with its targets: the size and SHA-256 of the file
// the package put there and, where it replaced one, the number of the kept old
// file with its attributes, size and SHA-256.
//
// For each target the packages that wrote it form a stack in that order: the
// file on the disk is the newest one's, and each one's kept old file is the file
// of the one below it (or the game's own). Taking a package back keeps that true:
// where it is the newest, its old file is put back; where a later package has
// replaced its file, its old file passes to that package's record. So does an
// update: where a later package holds a name, the new version's file becomes
// that package's kept file (InstallTransaction.h).
//
// RECORD changes only as a whole: a transaction writes the new record beside it
// (RECORD.NEW) and renames it onto RECORD in its commit. The record's number,
// one higher at each commit, tells recovery whether the transaction that a
// journal names was committed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/RecordedFile.h"
#include "platform/sha256.h"
#include "platform/system.h"

// A file's size and digest as two fields of a line of the record or the
// journal: the size in decimal, a tab, the digest in hexadecimal.
std::string FileFields(const RecordedFile& f);
bool ParseFileFields(const std::string& size, const std::string& sha, RecordedFile& file);
// File attributes as a field of such a line: lower-case hexadecimal.
std::string AttributesField(uint32_t attributes);
bool ParseAttributesField(const std::string& s, uint32_t& attributes);

struct RecordedTarget {
    std::wstring name;      // below the game folder, its parts joined by "\", as on the disk
    RecordedFile put;       // the file the package put there
    bool replaced = false;  // a file was there before, and is kept
    int keep = 0;           // the kept old file's number
    uint32_t attributes = 0;
    RecordedFile old;
    bool operator==(const RecordedTarget&) const = default;
};

struct RecordedPackage {
    std::wstring name;
    std::wstring author;
    int game = 0;       // as mmType: 1, 2, or 0 when unknown
    std::wstring time;  // when it was installed: "YYYY-MM-DD HH:MM", local time
    std::vector<RecordedTarget> targets;
    std::wstring version;  // as install.ini gives it; empty: none
    std::wstring address;  // the author's web address (WWW); empty: none
    bool operator==(const RecordedPackage&) const = default;
};

struct InstallRecord {
    int number = 0;    // one higher at each commit; 0 for a folder without a record
    int lastKeep = 0;  // the highest number a kept old file has had
    std::vector<RecordedPackage> packages;  // in the order they were installed
    bool operator==(const InstallRecord&) const = default;

    // The package of that name, or -1.
    int find(const std::wstring& packageName) const;
    // For each target of packages[package], in its order: the nearest later
    // package that wrote a file of the same name (whose kept old file is then
    // this package's), and that target's place in it; none where this package
    // is the newest to have written it.
    struct Above {
        int package = -1;
        int target = -1;
    };
    std::vector<Above> above(size_t package) const;
};

// The package of that name taken out of the record for an update, which puts
// it back in its place: the targets of which it is the newest writer, and
// those that a later package has replaced since.
struct TakenOut {
    std::vector<RecordedTarget> newest, covered;
};
TakenOut TakeOutForUpdate(InstallRecord& record, const std::wstring& packageName);
// `later`, which replaced the file of the package below it, takes over the old
// file that package had replaced.
void PassOldFile(const RecordedTarget& below, RecordedTarget& later);

// Paths in the record folder of the game folder `folder`.
std::wstring RecordFolderOf(const std::wstring& folder);
std::wstring RecordPathOf(const std::wstring& folder);
std::wstring RecordDraftOf(const std::wstring& folder);  // RECORD.NEW
std::wstring RecordReadmeOf(const std::wstring& folder);
std::wstring TakeBackProgramOf(const std::wstring& folder);
std::wstring RecordKeepFolderOf(const std::wstring& folder, int keep);
std::wstring RecordKeptFileOf(const std::wstring& folder, int keep);
// The same kept file, named below the game folder ("~QUILLET.REC\K0\1").
std::wstring RecordKeptNameOf(int keep);

std::string FormatRecord(const InstallRecord& record);
// False, with the reason, when `bytes` is not a whole record whose every target
// lies below the game folder and whose kept numbers are each used once.
bool ParseRecord(const std::string& bytes, InstallRecord& record, std::wstring& why);

// Why the record folder of `folder` cannot be trusted: it, or anything in it,
// is a link (Links.h), through which a change to the record folder would change
// what it leads to. Empty when none is, or when there is no record folder.
std::wstring LinkInRecordFolder(const std::wstring& folder);

// Reads the record of `folder`: Absent without RECORD (the record is then
// empty), Damaged with the reason when it cannot be read or trusted (a record
// folder that holds a link, or is one, is Damaged with or without RECORD).
enum class RecordState { Absent, Read, Damaged };
RecordState ReadRecord(const std::wstring& folder, InstallRecord& record, std::wstring& why);

// Writes RECORD.NEW, whole and on the disk, into the record folder, which must
// exist; CommitRecord then renames it onto RECORD.
sys::Status WriteRecordDraft(const std::wstring& folder, const InstallRecord& record);
sys::Status CommitRecord(const std::wstring& folder);

// The size and SHA-256 of the file at `path`, read whole, or of its `span` (a
// one-file package's member); a file cut short within the span fails.
sys::Status HashFile(const std::wstring& path, RecordedFile& file, const sys::Span& span = {});
// What the file at `path` holds now: its size and SHA-256, or nothing where no
// file is there (and on a failure to read it).
sys::Status HashIfThere(const std::wstring& path, std::optional<RecordedFile>& now);
