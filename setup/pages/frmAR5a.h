// The progress page of the file installation engine, and of the take-back. It
// offers no way out: its buttons are disabled and it has no close box. Only
// while it waits for another installation into the same folder to finish is
// Cancel enabled, and it asks as on the pages before.
#pragma once

#include "common/WizardPage.h"

class FrmAR5a : public WizardPage {
public:
    FrmAR5a();

    ui::Label lblStatus{*this, "lblStatus", {360, 1140, 6135, 255}};
    ui::Label lblDetails{*this, "lblDetails", {360, 1500, 6135, 1335}};
    ui::HiddenLabel lblProgress{*this, "lblProgress", {360, 3480}, "Progress"};
    ui::ProgressBar pgbStatus{*this, "pgbStatus", {360, 3480, 6135, 315}};
    // The demo package's pause: every enabling gives exactly one tick.
    ui::Timer tmrDemo{*this, "tmrDemo", 500, false};
    // The pause between two tries at the game folder's lock, the same way.
    ui::Timer tmrWait{*this, "tmrWait", 250, false};

private:
    void Form_Load();
    void tmrDemo_Timer();
    void tmrWait_Timer();
    void cmdCancel_Click();
};

extern ui::FormSlot<FrmAR5a> frmAR5a;

// Loads the progress page and shows it, unless the run shows no window at all
// (/VERYSILENT): the work then runs on the page unseen.
FrmAR5a& OpenProgressPage();
