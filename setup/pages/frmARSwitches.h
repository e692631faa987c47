// The help screen that lists the installer's command-line switches.
#pragma once

#include "common/WizardPage.h"
#include "platform/forms.h"

class FrmARSwitches : public WizardPage {
public:
    FrmARSwitches();

    ui::HiddenLabel lblSwitches{*this, "lblSwitches", {60, 960}, "Command line switches"};
    ui::TextBox txtSwitch{*this, "txtSwitch", {60, 960, 6735, 3315}};

private:
    void cmdNext_Click();
    void cmdBack_Click();
    void Form_Unload();
};

extern ui::FormSlot<FrmARSwitches> frmARSwitches;
