#include "setup/pages/frmAR5a.h"

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "common/ProgressStyle.h"
#include "setup/pages/Utility.h"

ui::FormSlot<FrmAR5a> frmAR5a;

FrmAR5a::FrmAR5a() : WizardPage("frmAR5a") {
    onLoad = ui::handler<&FrmAR5a::Form_Load>(this);
    tmrDemo.onTick = ui::handler<&FrmAR5a::tmrDemo_Timer>(this);
    tmrWait.onTick = ui::handler<&FrmAR5a::tmrWait_Timer>(this);
    cmdCancel.onClick = ui::handler<&FrmAR5a::cmdCancel_Click>(this);
}

FrmAR5a& OpenProgressPage() {
    FrmAR5a& page = frmAR5a.get();
    if (State.NoWindow) {
        page.load();
    } else {
        page.show();
    }
    return page;
}

void FrmAR5a::Form_Load() {
    if (!State.NoWindow) show();  // paint the page before the rest of the load runs
    State.SmoothSetting =
        ReadIniString(IniPath(), desc::ProgressBarSection, desc::Smooth, L"False");
    ApplyProgressStyle(pgbStatus, State.SmoothSetting);
}

void FrmAR5a::tmrDemo_Timer() {
    tmrDemo.setEnabled(false);
}

void FrmAR5a::tmrWait_Timer() {
    tmrWait.setEnabled(false);
}

// Enabled only while the page waits for the game folder.
void FrmAR5a::cmdCancel_Click() {
    if (State.TakingBack) {
        ConfirmTakeBackCancel();
    } else {
        ConfirmCancel(L"");
    }
}
