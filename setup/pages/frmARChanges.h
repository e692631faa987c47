// The Changes window: what the installation or the take-back that the review
// page behind it sums up will change in the game folder, a line a file. It only
// shows; OK and the close box bring the review page back as it was left.
#pragma once

#include "common/WizardPage.h"

class FrmARChanges : public WizardPage {
public:
    FrmARChanges();

    ui::TextBox txtChanges{*this, "txtChanges", {180, 1140, 6435, 3075}};

private:
    void Form_Load();
    void cmdNext_Click();
    void Form_Unload();
};

extern ui::FormSlot<FrmARChanges> frmARChanges;
