// What both backends share of the installed-programs entries (system.h).
#pragma once

#include <string>

#include "platform/system.h"

namespace sys::programs {

// The most characters the system takes in a key name.
inline constexpr size_t MostKeyCharacters = 255;

// Success for a key name that may name an entry, else the refusal
// (errRefusedPath) that says why: empty, too long, or holding a backslash,
// which would lead to another key, or a null character, at which the system
// would end the name.
Status checkKey(const std::wstring& key);

}  // namespace sys::programs
