// The web-site page: invites the user to the author's web site.
#pragma once

#include "common/WizardPage.h"

class FrmAR2 : public WizardPage {
public:
    FrmAR2();

    ui::Label lblunAR{*this, "lblunAR", {480, 1620, 6015, 855}};
    ui::HyperLink HLink1{*this, "HLink1", {5520, 3960, 1215, 315}, "Visit Site"};

private:
    void Form_Load();
    void cmdCancel_Click();
    void cmdBack_Click();
    void cmdNext_Click();
};

extern ui::FormSlot<FrmAR2> frmAR2;
