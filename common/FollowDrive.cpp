/*
 * Keeps the drive list in step with the folder list's path.
 */
#include "common/FollowDrive.h"

#include "platform/text.h"

bool OpenPickedDrive(ui::DriveList& drive, ui::DirList& dir,
                     const std::function<void(const sys::Status& why)>& unreadable) {
    // Taken before the move, "c:" from "C:\Cabs", so a refusal can restore it.
    std::wstring shown = text::lower(dir.path().substr(0, 2));
    if (drive.drive() == shown) return false;
    sys::Status opened = dir.setPath(drive.drive());
    if (opened.ok()) return true;
    unreadable(opened);
    drive.setDrive(shown);
    return false;
}
