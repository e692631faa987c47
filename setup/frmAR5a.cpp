#include "setup/frmAR5a.h"

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "common/ProgressStyle.h"
#include "setup/Utility.h"

ui::FormSlot<FrmAR5a> frmAR5a;

FrmAR5a::FrmAR5a() : WizardPage("frmAR5a") {
    onLoad = [this] { Form_Load(); };
    tmrDemo.onTick = [this] { tmrDemo_Timer(); };
}

void FrmAR5a::Form_Load() {
    show();  // paint the page before the rest of the load runs
    State.SmoothSetting =
        ReadIniString(IniPath(), desc::ProgressBarSection, desc::Smooth, L"False");
    ApplyProgressStyle(pgbStatus, State.SmoothSetting);
}

void FrmAR5a::tmrDemo_Timer() {
    tmrDemo.setEnabled(false);
}
