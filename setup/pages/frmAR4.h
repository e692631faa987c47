// The review page: sums up the installation and offers Install.
#pragma once

#include "common/WizardPage.h"

class FrmAR4 : public WizardPage {
public:
    FrmAR4();

    ui::Label lblReady{*this,
                       "lblReady",
                       {720, 1140, 5535, 435},
                       "Before you install, please review the settings found below.  If "
                       "something's not right, simply click Back and fix it."};
    ui::HiddenLabel lblSettings{*this, "lblSettings", {180, 1680}, "Installation summary"};
    ui::TextBox txtSettings{*this, "txtSettings", {180, 1680, 6435, 2535}};
    // Opens the window of what will change, file by file (frmARChanges).
    ui::Button cmdChanges{*this, "cmdChanges", {1440, 4440, 1215, 375}, "&Changes..."};

private:
    void Form_Load();
    void cmdCancel_Click();
    void cmdBack_Click();
    void cmdNext_Click();
    void cmdChanges_Click();
};

extern ui::FormSlot<FrmAR4> frmAR4;
