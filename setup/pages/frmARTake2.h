// The take-back's list page: the add-ons the game folder's record lists, the
// newest last, of which the user takes back one or all.
#pragma once

#include "common/WizardPage.h"

class FrmARTake2 : public WizardPage {
public:
    FrmARTake2();

    ui::Label lblAid{*this, "lblAid", {240, 1020, 6375, 615}};
    ui::HiddenLabel lblPackages{*this, "lblPackages", {360, 1680}, "Add-ons"};
    ui::ListBox lstPackages{*this, "lstPackages", {360, 1680, 6255, 1800}};
    ui::CheckBox chkAll{*this,
                        "chkAll",
                        {360, 3600, 6255, 255},
                        "Take &everything back (every add-on in the list, the newest first)"};

private:
    void Form_Load();
    void lstPackages_Click();
    void lstPackages_DblClick();
    void chkAll_Click();
    void cmdCancel_Click();
    void cmdBack_Click();
    void cmdNext_Click();
};

extern ui::FormSlot<FrmARTake2> frmARTake2;
