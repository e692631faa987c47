// The welcome page: names the package and asks the user to close the game.
#pragma once

#include "common/WizardPage.h"

class FrmAR1 : public WizardPage {
public:
    FrmAR1();

    ui::Label lblWelcome{*this, "lblWelcome", {540, 1440, 6135, 915}};
    ui::Button cmdDetails{*this, "cmdDetails", {5520, 3960, 1215, 375}, "&AR Details..."};
    ui::HyperLink HLink1{*this, "HLink1", {2340, 4560, 1575, 255}, "Quillet Web Site"};

private:
    void Form_Load();
    void cmdCancel_Click();
    void cmdBack_Click();
    void cmdDetails_Click();
    void cmdNext_Click();
};

extern ui::FormSlot<FrmAR1> frmAR1;
