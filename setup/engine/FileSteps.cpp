#include "setup/engine/FileSteps.h"

#include "platform/text.h"

namespace {

// A change the system said it made, but which the disk does not show.
sys::Status NotDone(const std::wstring& what, const std::wstring& path) {
    const std::wstring cause =
        text::join({"the system reported it done, but '", path, "' is still there"});
    return sys::Status::failure(sys::errPathFileAccess,
                                text::join({"Path/File access error: ", what, ": ", cause}), cause);
}

// A move or a replacement the system says is done, looked at on the disk. The
// new name is looked up always; the old one only after a replacement (`to`
// was there before it): a move takes a name that nothing had, so the file at
// `to` afterwards is the one moved, and the old name of one rename is gone
// with it. So a move never looks up the name it has just freed, which under
// Wine, where a name that is not there is a read of the whole folder, costs
// as much as the move itself in a large game folder; a replacement's old name
// is always a staging, draft or kept file, in a folder of a few entries.
sys::Status Moved(sys::Status st, const std::wstring& from, const std::wstring& to, bool replaced) {
    if (!st.ok()) return st;
    if (replaced && sys::fileExists(from)) {
        return NotDone(text::join({"moving '", from, "' to '", to, "'"}), from);
    }
    if (!sys::fileExists(to)) {
        const std::wstring cause =
            text::join({"the system reported it done, but '", to, "' is not there"});
        return sys::Status::failure(
            sys::errPathFileAccess,
            text::join({"Path/File access error: moving '", from, "' to '", to, "': ", cause}),
            cause);
    }
    return st;
}

// Removes a file whose attributes are known.
sys::Status RemoveFileWith(const std::wstring& path, uint32_t attributes) {
    sys::Status st;
    if (attributes & sys::attrReadOnly) {
        st = sys::setAttributes(path, attributes & ~sys::attrReadOnly);
    }
    if (st.ok()) st = sys::deleteFile(path);
    if (st.ok() && sys::fileExists(path)) st = NotDone(text::join({"removing '", path, "'"}), path);
    return st;
}

}  // namespace

sys::Status MoveConfirmed(const std::wstring& from, const std::wstring& to) {
    return Moved(sys::moveFile(from, to), from, to, false);
}

sys::Status ReplaceConfirmed(const std::wstring& from, const std::wstring& to) {
    return Moved(sys::replaceFile(from, to), from, to, true);
}

sys::Status RemoveFile(const std::wstring& path) {
    sys::FileInfo info;
    sys::Status st = sys::fileInfo(path, info);
    if (st.ok()) st = RemoveFileWith(path, info.attributes);
    return st;
}

sys::Status RemoveTree(const std::wstring& path) {
    std::vector<sys::FolderEntry> entries;
    sys::Status st = sys::listEntries(path, entries);
    for (const sys::FolderEntry& e : entries) {
        if (!st.ok()) break;
        std::wstring inner = text::join({path, "\\", e.name});
        if ((e.attributes & sys::attrFolder) && (e.attributes & sys::attrLink)) {
            st = sys::Status::failure(
                sys::errPathFileAccess,
                text::join({"Path/File access error: '", inner, "' is a link"}), "it is a link");
        } else if (!(e.attributes & sys::attrFolder)) {
            st = RemoveFileWith(inner, e.attributes);
        } else {
            st = RemoveTree(inner);
        }
    }
    if (st.ok()) st = sys::removeDir(path);
    if (st.ok() && sys::folderExists(path))
        st = NotDone(text::join({"removing the folder '", path, "'"}), path);
    return st;
}
