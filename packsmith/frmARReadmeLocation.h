// The readme locating window: the author picks the package's readme, which is
// copied into the package folder and named on the details page.
#pragma once

#include "common/WizardPage.h"

class FrmARReadmeLocation : public WizardPage {
public:
    FrmARReadmeLocation();

    ui::KeyLabel lblVolume{*this, "lblVolume", {240, 1035, 2895, 255}, "&Volume:"};
    ui::DriveList Drive1{*this, "Drive1", {240, 1290, 2895, 315}};
    ui::KeyLabel lblFolder{*this, "lblFolder", {240, 1710, 2895, 255}, "&Folder:"};
    ui::DirList Dir1{*this, "Dir1", {240, 1965, 2895, 2235}};
    ui::KeyLabel lblFile{*this, "lblFile", {3360, 1035, 3240, 255}, "F&ile:"};
    ui::FileList File1{*this, "File1", {3360, 1290, 3240, 1695}, L"*.rtf;*.txt"};
    ui::Label lblPath{*this,
                      "lblPath",
                      {3360, 3090, 3240, 1110},
                      "Please locate your AR Package Readme file.  It must be in the .RTF or "
                      ".TXT formats.  Information will appear here."};

private:
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void cmdNext_Click();
    void cmdCancel_Click();
};

extern ui::FormSlot<FrmARReadmeLocation> frmARReadmeLocation;
