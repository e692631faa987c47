// The destination page: the user opens the game's folder, which becomes the
// destination of the installation. "Find the game" offers the folders where the
// game is found; the lists stay where they opened until it is pressed.
#pragma once

#include "common/WizardPage.h"

class FrmAR3 : public WizardPage {
public:
    FrmAR3();

    ui::Label lblAid{*this,
                     "lblAid",
                     {240, 1260, 6375, 855},
                     "You must install this file to your %MM_FULL% folder.  For example, a "
                     "Midtown Madness 2 file would be installed to 'C:\\Program Files\\Microsoft "
                     "Games\\Midtown Madness 2\\' (in this case, if you've accepted the MM2 "
                     "installation defaults)."};
    ui::HiddenLabel lblDrive{*this, "lblDrive", {360, 2160}, "Drive"};
    ui::DriveList Drive1{*this, "Drive1", {360, 2160, 6255, 315}};
    ui::HiddenLabel lblFolder{*this, "lblFolder", {360, 2520}, "Folder"};
    ui::DirList Dir1{*this, "Dir1", {360, 2520, 6255, 1215}};
    ui::Label lblPath{*this, "lblPath", {300, 3840, 6435, 375}};
    // In the button row, between Cancel and Back; shown for a package of a game
    // the page can look for.
    ui::Button cmdFind{*this, "cmdFind", {2685, 4440, 1455, 375}, "Find the &game"};

private:
    void Form_Load();
    void Dir1_Change();
    void Drive1_Change();
    // The Windows folder is open in the list: its drive's root instead.
    void LeaveWindowsFolder();
    void cmdFind_Click();
    void cmdCancel_Click();
    void cmdBack_Click();
    void cmdNext_Click();
};

extern ui::FormSlot<FrmAR3> frmAR3;
