#include "setup/pages/frmAR3.h"

#include "common/FollowDrive.h"
#include "common/MessageBoxes.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/GameFinder.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR2.h"
#include "setup/pages/frmAR4.h"
#include "setup/pages/frmARFolders.h"

ui::FormSlot<FrmAR3> frmAR3;

namespace {

// The Windows folder, or a folder in it.
bool InWindowsFolder(const std::wstring& folder) {
    std::wstring windows = sys::windowsFolder();
    return !windows.empty() && folder.size() >= windows.size() &&
           names::same(folder.substr(0, windows.size()), windows) &&
           (folder.size() == windows.size() || folder[windows.size()] == L'\\');
}

}  // namespace

// The folder list opens the process's current folder, however long its path.
// Where it cannot, it opens the root of the current drive. Nor does the page open
// the Windows folder on its own, which no game is installed in: that is where Wine
// starts setup from a folder whose path is too long to be its current folder, so
// Next would install there. The drive's root stands in for it too.
FrmAR3::FrmAR3() : WizardPage("frmAR3") {
    if (Dir1.path().empty()) Dir1.setPath(text::join({text::upper(sys::currentDrive()), "\\"}));
    LeaveWindowsFolder();
    onLoad = ui::handler<&FrmAR3::Form_Load>(this);
    Dir1.onChange = ui::handler<&FrmAR3::Dir1_Change>(this);
    Drive1.onChange = ui::handler<&FrmAR3::Drive1_Change>(this);
    cmdFind.onClick = ui::handler<&FrmAR3::cmdFind_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmAR3::cmdCancel_Click>(this);
    cmdBack.onClick = ui::handler<&FrmAR3::cmdBack_Click>(this);
    cmdNext.onClick = ui::handler<&FrmAR3::cmdNext_Click>(this);
}

void FrmAR3::Form_Load() {
    if (State.GameType == 1) {
        lblAid.setCaption(text::join({"You must install this file to your ", State.GameName,
                                      " folder.  By default, Midtown Madness is installed at "
                                      "'C:\\Program Files\\Microsoft Games\\Midtown Madness'."}));
    } else if (State.GameType == 2) {
        lblAid.setCaption(text::join({"You must install this file to your ", State.GameName,
                                      " folder.  By default, Midtown Madness 2 is installed at "
                                      "'C:\\Program Files\\Microsoft Games\\Midtown Madness 2'."}));
    }
    const bool findable = !GameExeOf(State.GameType).empty();
    cmdFind.setVisible(findable);
    cmdFind.setEnabled(findable);
    lblPath.setCaption(text::join({"Folder: ", Dir1.path()}));
}

void FrmAR3::Dir1_Change() {
    lblPath.setCaption(text::join({"Folder: ", Dir1.path()}));
    State.DestinationFolder = Dir1.path();
}

// A drive that cannot be read (no disk in it) is named to the user, and the
// lists go back to the drive and folder that were open; nothing else changes.
void FrmAR3::Drive1_Change() {
    bool opened = OpenPickedDrive(Drive1, Dir1, [this](const sys::Status&) {
        Tell(text::join({"The drive ", text::upper(Drive1.drive()),
                         " cannot be read. Insert a disk or choose another drive."}),
             ProductTitle, ui::BoxIcon::Warning);
    });
    if (opened) {
        LeaveWindowsFolder();
        Dir1_Change();
    }
}

void FrmAR3::LeaveWindowsFolder() {
    if (InWindowsFolder(Dir1.path())) Dir1.setPath(Dir1.path().substr(0, 3));
}

// Looked for only now, so that the page opens as it always has.
void FrmAR3::cmdFind_Click() {
    const std::wstring exe = GameExeOf(State.GameType);
    OfferFoundFolders(*this, Drive1, Dir1, FindGameFolders(State.GameType, SystemGameLookup()),
                      text::join({State.GameName,
                                  " is installed in each of these folders.  Choose the "
                                  "one you want to install this file to."}),
                      text::join({"The installer could not find your ", State.GameName,
                                  " folder: none of the folders where the game is usually "
                                  "installed holds ",
                                  exe, ".  Open your ", State.GameName,
                                  " folder in the lists, then press Next."}));
}

void FrmAR3::cmdCancel_Click() {
    ConfirmCancel(L"");
}

void FrmAR3::cmdBack_Click() {
    frmAR2->show();
    unload();
}

// The page accepts any folder; the one open in the list is the destination.
void FrmAR3::cmdNext_Click() {
    State.DestinationFolder = Dir1.path();
    frmAR4->show();
    unload();
}
