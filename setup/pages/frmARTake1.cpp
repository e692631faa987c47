#include "setup/pages/frmARTake1.h"

#include "common/FollowDrive.h"
#include "common/MessageBoxes.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmARTake2.h"

ui::FormSlot<FrmARTake1> frmARTake1;

FrmARTake1::FrmARTake1() : WizardPage("frmARTake1") {
    if (Dir1.path().empty()) Dir1.setPath(text::upper(sys::currentDrive()) + L"\\");
    onLoad = ui::handler<&FrmARTake1::Form_Load>(this);
    Dir1.onChange = ui::handler<&FrmARTake1::Dir1_Change>(this);
    Drive1.onChange = ui::handler<&FrmARTake1::Drive1_Change>(this);
    cmdCancel.onClick = ui::handler<&FrmARTake1::cmdCancel_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARTake1::cmdNext_Click>(this);
}

// Back from the list page opens the game folder it listed.
void FrmARTake1::Form_Load() {
    const std::wstring& folder = State.TakeBackFolder;
    if (!folder.empty() && sys::folderExists(folder)) {
        if (folder.size() >= 2 && folder[1] == L':') {
            Drive1.setDrive(text::lower(folder.substr(0, 2)));
        }
        Dir1.setPath(folder);
    }
    lblPath.setCaption(L"Folder: " + Dir1.path());
}

void FrmARTake1::Dir1_Change() {
    lblPath.setCaption(L"Folder: " + Dir1.path());
    lblRecord.setCaption(L"");
}

// As on the destination page: a drive that cannot be read is named, and the
// lists stay where they were.
void FrmARTake1::Drive1_Change() {
    bool opened = OpenPickedDrive(Drive1, Dir1, [this](const sys::Status&) {
        Tell(L"The drive " + text::upper(Drive1.drive()) +
                 L" cannot be read. Insert a disk or choose another drive.",
             ProductTitle, ui::BoxIcon::Warning);
    });
    if (opened) Dir1_Change();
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
