// The engine's changes of single files and folders, each confirmed on the disk.
// Wine reports a change done that the system then refuses (the file is
// immutable, or its folder may not be written): the call says success and the
// file stays. So every move and removal of the engine looks at the disk
// afterwards and fails when the old name is still there or the new one is not
// (for a move onto a free name, the new name there is the proof of both).
//
// Threads: any; each call is a few file operations of system.h.
#pragma once

#include <string>

#include "platform/system.h"

// The engine's moves, each confirmed: once the system says a move is done, the
// old name is gone and the new one is there, or the move has failed. (Wine says
// a change is done that the folder then refuses.) Otherwise as sys::moveFile and
// sys::replaceFile. A move looks up only its new name, which it alone can have
// made (sys::moveFile never takes a name that is there); a replacement looks
// up both.
sys::Status MoveConfirmed(const std::wstring& from, const std::wstring& to);
sys::Status ReplaceConfirmed(const std::wstring& from, const std::wstring& to);

// Removes a file whatever its attributes; confirmed, as the moves are.
sys::Status RemoveFile(const std::wstring& path);

// Removes a folder and everything in it, each removal confirmed. A link to a
// folder in it stops the removal: the engine makes none, and under Wine the
// removal of one would remove the folder it leads to. (A file that the system
// shows as a link, an old file kept as itself, is removed as the link.)
sys::Status RemoveTree(const std::wstring& path);
