// The take-back's done page: what the take-back did, and the files it left
// because they were changed; Finish (or the close box) ends the program.
#pragma once

#include "common/WizardPage.h"

class FrmARTake4 : public WizardPage {
public:
    FrmARTake4();

    ui::Label lblDone{*this, "lblDone", {780, 1140, 5475, 615}};
    ui::HiddenLabel lblResult{*this, "lblResult", {180, 1860}, "Take-back result"};
    ui::TextBox txtDone{*this, "txtDone", {180, 1860, 6435, 2355}};

private:
    void Form_Load();
    void cmdNext_Click();
    void Form_Unload();
};

extern ui::FormSlot<FrmARTake4> frmARTake4;
