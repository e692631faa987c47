// The game folders found for a folder page (the destination page's, the
// take-back's): the player picks the one its lists are to open, or none. And
// what the pages' "Find the game" button does with what was found.
#pragma once

#include <string>
#include <vector>

#include "common/WizardPage.h"

class FrmARFolders : public WizardPage {
public:
    FrmARFolders();

    ui::Label lblAid{*this, "lblAid", {240, 1020, 6375, 615}};
    ui::ListBox lstFolders{*this, "lstFolders", {360, 1680, 6255, 2415}};

    // Set before the window is shown: the help text and the folders listed.
    std::wstring aid;
    std::vector<std::wstring> folders;
    // The folder chosen with OK (or a double-click); empty after Cancel, Esc or
    // the close box.
    std::wstring chosen;

private:
    void Form_Load();
    void lstFolders_DblClick();
    void cmdCancel_Click();
    void cmdNext_Click();
};

extern ui::FormSlot<FrmARFolders> frmARFolders;

// The lists of a folder page open `folder` (and its drive); they stay as they
// were when it cannot be read.
void OpenFoundFolder(ui::DriveList& drive, ui::DirList& dir, const std::wstring& folder);

// The press on a folder page's "Find the game" with the folders `found`: none,
// and a box says `none`; one, and the lists open it; several, and the chooser,
// with the help text `aid`, stands in for `page` until the player has picked
// one (the lists open it) or none (they stay as they were).
void OfferFoundFolders(WizardPage& page, ui::DriveList& drive, ui::DirList& dir,
                       const std::vector<std::wstring>& found, const std::wstring& aid,
                       const std::wstring& none);
