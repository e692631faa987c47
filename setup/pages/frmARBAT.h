// The help screen that tells a package author how to pass a switch to the
// installer from a self-extracting archive.
#pragma once

#include "common/WizardPage.h"
#include "platform/forms.h"

class FrmARBAT : public WizardPage {
public:
    FrmARBAT();

    ui::HiddenLabel lblSwitches{*this, "lblSwitches", {60, 960}, "Passing switches"};
    ui::TextBox txtSwitch{*this, "txtSwitch", {60, 960, 6735, 3315}};

private:
    void Form_Load();
    void cmdNext_Click();
    void cmdBack_Click();
};

extern ui::FormSlot<FrmARBAT> frmARBAT;
