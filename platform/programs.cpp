// The parts of the installed programs' services that are the same on every
// backend: which key names an entry may have, and the copy of the running
// program, made of the file layer's own calls.
#include "platform/programs.h"

#include <algorithm>
#include <optional>

#include "platform/exelayout.h"
#include "platform/names.h"
#include "platform/text.h"

namespace sys {

namespace programs {

Status checkKey(const std::wstring& key) {
    const wchar_t* why = nullptr;
    if (key.empty()) {
        why = L"it has no name";
    } else if (key.size() > MostKeyCharacters) {
        why = L"its name is longer than 255 characters";
    } else if (key.find(L'\\') != std::wstring::npos) {
        why = L"its name holds a backslash";
    } else if (key.find(L'\0') != std::wstring::npos) {
        why = L"its name holds a null character";
    }
    if (!why) return Status::success();
    return Status::failure(errRefusedPath, text::join({"The installed-programs entry '", key,
                                                       "' was refused: ", why}));
}

}  // namespace programs

namespace {

// Whether `path` names the file of the running program, or that of the program
// it is a copy of (through any spelling or link that leads there).
bool isOwnFile(const std::wstring& path) {
    std::wstring other;
    if (!realPath(path, other).ok()) return false;
    for (const std::wstring& own : {exePath(), starterPath()}) {
        std::wstring real;
        if (!own.empty() && realPath(own, real).ok() && names::same(real, other)) return true;
    }
    return false;
}

}  // namespace

// The image is read whole (a few hundred kilobytes), its certificate entry
// cleared, and written in one piece.
Status copyOwnProgram(const std::wstring& to) {
    if (isOwnFile(to)) return Status::success();
    const std::wstring self = exePath();
    OpenFile exe;
    Status st = exe.open(self);
    if (!st.ok()) return st;
    std::string image;
    st = exe.read(0, static_cast<size_t>(std::min<int64_t>(exe.length(), exelayout::HeaderBytes)),
                  image);
    if (!st.ok()) return st;
    std::optional<exelayout::Layout> layout = exelayout::layoutOf(image);
    const bool whole = layout && layout->imageEnd <= static_cast<uint64_t>(exe.length());
    if (whole) {
        st = exe.read(0, static_cast<size_t>(layout->imageEnd), image);
        if (!st.ok()) return st;
    }
    if (!whole || !exelayout::clearCertificateEntry(image, *layout)) {
        return Status::failure(errPathFileAccess,
                               text::join({"The program '", self,
                                           "' is not a whole Windows program, so it "
                                           "cannot be copied to '",
                                           to, "'"}));
    }
    // A copy of this very program stays as it is.
    std::string there;
    int64_t length = 0;
    if (fileLength(to, length).ok() && length == static_cast<int64_t>(image.size()) &&
        readFile(to, there).ok() && there == image) {
        return Status::success();
    }
    const std::wstring work = text::join({to, ".NEW"});
    st = writeFileDurably(work, image);
    if (st.ok()) st = replaceFile(work, to);
    if (!st.ok() && fileExists(work)) deleteFile(work);
    return st;
}

}  // namespace sys
