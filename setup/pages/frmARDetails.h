// The details window: everything the package says about itself.
#pragma once

#include "common/WizardPage.h"

class FrmARDetails : public WizardPage {
public:
    FrmARDetails();

    ui::HiddenLabel lblDetails{*this, "lblDetails", {300, 1140}, "AR file details"};
    ui::TextBox txtDetails{*this, "txtDetails", {300, 1140, 6375, 2595}};
    ui::HyperLink HLink1{*this, "HLink1", {3300, 3900, 3375, 315}, "Visit Author's Website"};

private:
    void Form_Load();
    void cmdNext_Click();
    void Form_Unload();
};

extern ui::FormSlot<FrmARDetails> frmARDetails;
