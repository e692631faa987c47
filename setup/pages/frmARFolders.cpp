#include "setup/pages/frmARFolders.h"

#include "platform/text.h"

ui::FormSlot<FrmARFolders> frmARFolders;

FrmARFolders::FrmARFolders() : WizardPage("frmARFolders") {
    onLoad = ui::handler<&FrmARFolders::Form_Load>(this);
    lstFolders.onDblClick = ui::handler<&FrmARFolders::lstFolders_DblClick>(this);
    cmdCancel.onClick = ui::handler<&FrmARFolders::cmdCancel_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARFolders::cmdNext_Click>(this);
}

// The first folder is chosen to begin with, so that OK always has one.
void FrmARFolders::Form_Load() {
    lblAid.setCaption(aid);
    for (const std::wstring& f : folders) lstFolders.addItem(f);
    lstFolders.setListIndex(folders.empty() ? -1 : 0);
}

void FrmARFolders::lstFolders_DblClick() {
    cmdNext_Click();
}

void FrmARFolders::cmdCancel_Click() {
    unload();
}

void FrmARFolders::cmdNext_Click() {
    const int i = lstFolders.listIndex();
    if (i >= 0 && i < static_cast<int>(folders.size())) chosen = folders[i];
    unload();
}

// The folder list first: the drive list then names the drive it already shows,
// and does not move it.
void OpenFoundFolder(ui::DriveList& drive, ui::DirList& dir, const std::wstring& folder) {
    if (!dir.setPath(folder).ok()) return;
    if (folder.size() >= 2 && folder[1] == L':') drive.setDrive(text::lower(folder.substr(0, 2)));
}

void OfferFoundFolders(WizardPage& page, ui::DriveList& drive, ui::DirList& dir,
                       const std::vector<std::wstring>& found, const std::wstring& aid,
                       const std::wstring& none) {
    if (found.empty()) {
        Tell(none, ProductTitle, ui::BoxIcon::Information);
        return;
    }
    std::wstring folder = found[0];
    if (found.size() > 1) {
        FrmARFolders& chooser = *frmARFolders;
        chooser.aid = aid;
        chooser.folders = found;
        page.hide();
        chooser.showModal();
        folder = chooser.chosen;
        page.show();
    }
    if (!folder.empty()) OpenFoundFolder(drive, dir, folder);
}
