// The loading screen: tells the user what is being prepared and which switch was
// seen, fills its bar over five seconds and closes itself at the sixth.
#pragma once

#include "common/WizardPage.h"
#include "platform/forms.h"

class FrmAR0 : public WizardPage {
public:
    FrmAR0();

    ui::Label lblEngine{*this, "lblEngine", {98, 1800, 6645, 435}};
    ui::HiddenLabel lblProgress{*this, "lblProgress", {390, 2340}, "Progress"};
    ui::ProgressBar pgbStatus{*this, "pgbStatus", {390, 2340, 6075, 195}};
    ui::Label lblSwitch{*this, "lblSwitch", {1500, 4500, 2655, 315}};
    ui::Timer tmrLoad{*this, "tmrLoad", 1000, true};

private:
    void Form_Load();
    void tmrLoad_Timer();
    void cmdCancel_Click();
};

extern ui::FormSlot<FrmAR0> frmAR0;
