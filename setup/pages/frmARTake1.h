// The take-back's folder page: the user opens the game folder that the add-ons
// were installed into, whose record lists them. It opens on the one game folder
// the installed-programs entries record; "Find the game" offers them all.
#pragma once

#include "common/WizardPage.h"

class FrmARTake1 : public WizardPage {
public:
    FrmARTake1();

    ui::Label lblAid{*this,
                     "lblAid",
                     {240, 1020, 6375, 435},
                     "Open the game folder that the add-ons were installed into, for "
                     "example:\r\n'C:\\Program Files\\Microsoft Games\\Midtown Madness 2'."};
    ui::HiddenLabel lblDrive{*this, "lblDrive", {360, 1560}, "Drive"};
    ui::DriveList Drive1{*this, "Drive1", {360, 1560, 6255, 315}};
    ui::HiddenLabel lblFolder{*this, "lblFolder", {360, 1920}, "Folder"};
    ui::DirList Dir1{*this, "Dir1", {360, 1920, 6255, 1215}};
    ui::Label lblPath{*this, "lblPath", {300, 3240, 6435, 375}};
    // What Next found: a folder that records no add-on.
    ui::Label lblRecord{*this, "lblRecord", {300, 3660, 6435, 615}};
    // In the button row, where the destination page has it.
    ui::Button cmdFind{*this, "cmdFind", {2685, 4440, 1455, 375}, "Find the &game"};

private:
    void Form_Load();
    void Dir1_Change();
    void Drive1_Change();
    void cmdFind_Click();
    void cmdCancel_Click();
    void cmdNext_Click();
};

extern ui::FormSlot<FrmARTake1> frmARTake1;
