// The AR file page: opens the collection window, shows the package's summary after
// each Add, and hands over to the creation of the setup.
#pragma once

#include "common/WizardPage.h"

class FrmARNew3 : public WizardPage {
public:
    FrmARNew3();

    ui::HiddenLabel lblFiles{*this, "lblFiles", {360, 1020}, "Package summary"};
    ui::TextBox txtFiles{*this, "txtFiles", {360, 1020, 6120, 2700}};
    ui::Button cmdAddAR{*this, "cmdAddAR", {360, 3825, 1815, 375}, "Add &AR Files..."};

private:
    void cmdAddAR_Click();
    void cmdNext_Click();
    void cmdCancel_Click();
};

extern ui::FormSlot<FrmARNew3> frmARNew3;
