// The finish page: the installation is complete; it can start the game, and
// closing it ends the installer.
#pragma once

#include "common/WizardPage.h"

class FrmAR6 : public WizardPage {
public:
    FrmAR6();

    ui::Label lblSetup{*this, "lblSetup", {780, 1440, 5475, 555}};
    ui::CheckBox chkMM{*this, "chkMM", {1620, 2640, 4335, 255}, ""};

private:
    void Form_Load();
    void cmdNext_Click();
    void Form_QueryUnload();
    void Form_Unload();
};

extern ui::FormSlot<FrmAR6> frmAR6;
