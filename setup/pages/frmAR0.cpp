#include "setup/pages/frmAR0.h"

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "common/ProgressStyle.h"
#include "setup/pages/Utility.h"

ui::FormSlot<FrmAR0> frmAR0;

namespace {
constexpr int16_t LastStep = 6;  // the tick that closes the screen
}

FrmAR0::FrmAR0() : WizardPage("frmAR0") {
    pgbStatus.setMin(0);
    pgbStatus.setMax(LastStep);
    onLoad = ui::handler<&FrmAR0::Form_Load>(this);
    tmrLoad.onTick = ui::handler<&FrmAR0::tmrLoad_Timer>(this);
    cmdCancel.onClick = ui::handler<&FrmAR0::cmdCancel_Click>(this);
}

// Each step lets pending events run so that the screen is painted at once and
// Cancel can be pressed while the start-up waits for it.
void FrmAR0::Form_Load() {
    ui::doEvents();
    lblEngine.setCaption(State.StatusText);
    ui::doEvents();
    lblSwitch.setCaption(State.SwitchText.empty() ? L"No Switches Detected" : State.SwitchText);
    ui::doEvents();
    State.LoadStep = 0;
    ui::doEvents();
}

void FrmAR0::tmrLoad_Timer() {
    ReportPackageDamage();  // found by the check that runs meanwhile
    State.LoadStep = static_cast<int16_t>(State.LoadStep + 1);
    if (State.LoadStep == LastStep) {
        unload();
        return;
    }
    if (State.LoadStep == 2) {
        State.SmoothSetting =
            ReadIniString(IniPath(), desc::ProgressBarSection, desc::Smooth, L"False");
        ApplyProgressStyle(pgbStatus, State.SmoothSetting);
    }
    pgbStatus.setValue(State.LoadStep);
    ui::doEvents();
}

void FrmAR0::cmdCancel_Click() {
    tmrLoad.setEnabled(false);
    ConfirmCancel(L"Loader");
}
