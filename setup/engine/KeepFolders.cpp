#include "setup/engine/KeepFolders.h"

#include "platform/text.h"

std::wstring KeepFolderIn(const std::wstring& root, int keep) {
    return text::join({root, "\\K", text::dec((keep - 1) / KeepsPerFolder)});
}

std::wstring KeptFileIn(const std::wstring& root, int keep) {
    return text::join({KeepFolderIn(root, keep), "\\", text::dec(keep)});
}
