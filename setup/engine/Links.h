// Links in a game folder, as the engine meets them: symbolic links, junctions
// and mount points on Windows, Unix symbolic links under Wine.
//
// Windows shows a link as one (its attribute says so) and moves, replaces and
// removes it as the link itself. Wine does not: it shows a Unix link to a file
// as a plain file, and every move, delete and change of attributes through any
// link acts on what the link leads to, so a delete of the link deletes a file
// somewhere else, and a move of it brings that file into the game folder. What
// both systems agree on is where a path really leads (sys::realPath). So before
// the engine keeps, puts back or removes a file it has not made in this run, it
// checks that the file is no link: that its real path is its own folder's real
// path and its own name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system.h"

// Why `path`, the entry `name` of the folder whose real path is `folderReal`,
// with the attributes `attributes` (as its folder's listing gives them), is not
// that entry itself: "a link to '...'" where it leads somewhere else, "a link"
// for a folder that is one. Empty when it is the entry itself, when there is
// nothing there, and for a file that the system shows as a link (Windows),
// which the system moves and removes as the link itself.
std::wstring LinkRefusalOf(const std::wstring& path, const std::wstring& folderReal,
                           const std::wstring& name, uint32_t attributes);
// The same for an entry whose real path `real` is known.
std::wstring LinkRefusal(const std::wstring& real, const std::wstring& folderReal,
                         const std::wstring& name, uint32_t attributes);

// The real path of the entry `name` of the folder whose real path is `folderReal`.
std::wstring InRealFolder(const std::wstring& folderReal, const std::wstring& name);

// The failure of a change refused because of a link: `why` says what leads where.
sys::Status Untrusted(const std::wstring& why);

// Whether the real path `real` is the folder `rootReal` or lies below it, part
// by part: "C:\Games\MM22\x.ar" does not lie in "C:\Games\MM2".
bool LiesIn(const std::wstring& real, const std::wstring& rootReal);

// Why the folder `path`, the entry `name` of the folder whose real path is
// `parentReal`, or anything in it, is not what its name says: "'<path>' is a
// link to '...'" for the first one found that is a link. Empty when none is.
// Not `whole`: the folder and its own entries alone.
std::wstring LinkInTree(const std::wstring& path, const std::wstring& parentReal,
                        const std::wstring& name, bool whole = true);

// The same for the file or folder `path` alone, in whatever folder it is (a
// folder on its way may be a link the player made, as the installation writes
// through one): empty when it is itself, or when nothing is there.
std::wstring LinkAt(const std::wstring& path);

// The same for `name`, below the folder `root` whose real path is `rootReal`,
// and for every folder on its way there: each must be itself. Empty when they
// are, or when nothing is there.
std::wstring LinkOnTheWay(const std::wstring& root, const std::wstring& rootReal,
                          const std::wstring& name);
