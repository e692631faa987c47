#include "setup/engine/KeepFolders.h"

#include "platform/text.h"

std::wstring KeepFolderIn(const std::wstring& root, int keep) {
    return root + L"\\K" + text::dec((keep - 1) / KeepsPerFolder);
}

std::wstring KeptFileIn(const std::wstring& root, int keep) {
    return KeepFolderIn(root, keep) + L"\\" + text::dec(keep);
}
