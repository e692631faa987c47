// The collection window: the author picks .ar files by double-clicking them, and
// Add copies them into the package folder while the creating page shows progress.
#pragma once

#include <cstdint>

#include "common/WizardPage.h"

class FrmARAddARFiles : public WizardPage {
public:
    FrmARAddARFiles();

    // The hint runs across the top, above the two columns of lists.
    ui::Label lblAddFile{*this,
                         "lblAddFile",
                         {240, 1020, 6360, 255},
                         "Double-click on a file to add it to your package"};
    ui::HiddenLabel lblDrive{*this, "lblDrive", {240, 1365}, "Drive"};
    ui::DriveList Drive1{*this, "Drive1", {240, 1365, 2895, 315}};
    ui::HiddenLabel lblFolder{*this, "lblFolder", {240, 1770}, "Folder"};
    ui::DirList Dir1{*this, "Dir1", {240, 1770, 2895, 2430}};
    ui::HiddenLabel lblFiles{*this, "lblFiles", {3360, 1365}, "AR files in the folder"};
    ui::FileList File1{*this, "File1", {3360, 1365, 3240, 1350}, L"*.ar"};
    ui::HiddenLabel lblPicked{*this, "lblPicked", {3360, 2805}, "AR files picked"};
    ui::ListBox lstFile{*this, "lstFile", {3360, 2805, 3240, 1035}};
    ui::Label lblAmount{
        *this, "lblAmount", {3360, 3930, 3240, 255}, "Amount of files in package: 0"};

    // Files picked since the window was last loaded.
    int16_t PickCount = 0;
    // The number of files the package has; it outlives the window, so an Add
    // after a later opening without a pick copies the recorded files again.
    static int16_t PackageFileCount;

private:
    void Form_Load();
    void Drive1_Change();
    void Dir1_Change();
    void File1_DblClick();
    void cmdBack_Click();
    void cmdNext_Click();
    int CopyPickedFiles(int total);
    void ShowSummary(int total);
};

extern ui::FormSlot<FrmARAddARFiles> frmARAddARFiles;
