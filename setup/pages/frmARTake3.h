// The take-back's review page: sums up what the take-back will do to the game
// folder and offers Take Back.
#pragma once

#include "common/WizardPage.h"

class FrmARTake3 : public WizardPage {
public:
    FrmARTake3();

    ui::Label lblReady{*this,
                       "lblReady",
                       {720, 1140, 5535, 435},
                       "Before you take back, please review what the installer will do below.  If "
                       "something's not right, simply click Back and fix it."};
    ui::HiddenLabel lblSettings{*this, "lblSettings", {180, 1680}, "Take-back summary"};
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

extern ui::FormSlot<FrmARTake3> frmARTake3;
