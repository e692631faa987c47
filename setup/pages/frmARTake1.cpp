#include "setup/pages/frmARTake1.h"

#include "common/FollowDrive.h"
#include "common/MessageBoxes.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmARFolders.h"
#include "setup/pages/frmARTake2.h"

ui::FormSlot<FrmARTake1> frmARTake1;

namespace {

// The game folders the installed-programs entries record that are still there.
std::vector<std::wstring> RecordedFoldersThere() {
    std::vector<std::wstring> there;
    for (std::wstring& f : RecordedGameFolders()) {
        if (sys::folderExists(f)) there.push_back(std::move(f));
    }
    return there;
}

}  // namespace

FrmARTake1::FrmARTake1() : WizardPage("frmARTake1") {
    if (Dir1.path().empty()) Dir1.setPath(text::join({text::upper(sys::currentDrive()), "\\"}));
    onLoad = ui::handler<&FrmARTake1::Form_Load>(this);
    Dir1.onChange = ui::handler<&FrmARTake1::Dir1_Change>(this);
    Drive1.onChange = ui::handler<&FrmARTake1::Drive1_Change>(this);
    cmdFind.onClick = ui::handler<&FrmARTake1::cmdFind_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmARTake1::cmdCancel_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARTake1::cmdNext_Click>(this);
}

// Back from the list page opens the game folder it listed; else the page opens
// the one game folder recorded, and with several stays where it opens.
void FrmARTake1::Form_Load() {
    std::wstring folder = State.TakeBackFolder;
    if (folder.empty()) {
        std::vector<std::wstring> recorded = RecordedFoldersThere();
        if (recorded.size() == 1) folder = recorded[0];
    }
    if (!folder.empty() && sys::folderExists(folder)) OpenFoundFolder(Drive1, Dir1, folder);
    lblPath.setCaption(text::join({"Folder: ", Dir1.path()}));
}

void FrmARTake1::Dir1_Change() {
    lblPath.setCaption(text::join({"Folder: ", Dir1.path()}));
    lblRecord.setCaption(L"");
}

// As on the destination page: a drive that cannot be read is named, and the
// lists stay where they were.
void FrmARTake1::Drive1_Change() {
    bool opened = OpenPickedDrive(Drive1, Dir1, [this](const sys::Status&) {
        Tell(text::join({"The drive ", text::upper(Drive1.drive()),
                         " cannot be read. Insert a disk or choose another drive."}),
             ProductTitle, ui::BoxIcon::Warning);
    });
    if (opened) Dir1_Change();
}

void FrmARTake1::cmdFind_Click() {
    OfferFoundFolders(
        *this, Drive1, Dir1, RecordedFoldersThere(),
        text::wide("Add-ons were installed into each of these game folders.  Choose the one "
                   "you want to take add-ons back from."),
        text::wide("The installer could not find a game folder that add-ons were installed "
                   "into: none is recorded in the list of installed programs.  Open the game "
                   "folder in the lists, then press Next."));
}

// Ended while the page says that the open folder records no add-on, Setup
// tells a script so by its exit code.
void FrmARTake1::cmdCancel_Click() {
    ConfirmTakeBackCancel(lblRecord.caption().empty() ? ExitCancelled : ExitNoRecord);
}

// The folder's record decides: none, and the page says so and stays; one that
// cannot be used ends in the error report.
void FrmARTake1::cmdNext_Click() {
    const std::wstring folder = Dir1.path();
    if (!OpenGameFolderRecord(folder)) {
        lblRecord.setCaption(NoRecordText(folder));
        return;
    }
    State.TakeBackFolder = folder;
    State.TakeBackIndex = -1;
    State.TakeEverything = false;
    frmARTake2->show();
    unload();
}
