#include "setup/frmReadme.h"

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/ProgressStyle.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/Utility.h"
#include "setup/frmAR1.h"

ui::FormSlot<FrmReadme> frmReadme;

namespace {

const std::wstring Cancel = L"&Cancel";
const std::wstring Next = L"&Next -->";

// The countdown line for n seconds still to wait: a leading zero below 10, and
// the singular for the last second.
std::wstring CountdownLine(int n, bool atLoad) {
    std::wstring number = text::dec(n);
    std::wstring unit = L" seconds.";
    if (!atLoad && n < 10) {
        number = L"0" + number;
        if (n == 1) unit = L" second.";
    }
    return L"You may continue in " + number + unit + L"  Please read the author's readme!";
}

}  // namespace

FrmReadme::FrmReadme() : ui::Form("frmReadme", L"Author's Readme - Quillet 2.0", 9555, 6585) {
    closeBox = true;
    programIcon = true;
    lblReadme.autoSize = true;
    cmdNext.setVisible(false);
    defaultButton = &cmdNext;  // no cancel button: Esc does nothing here
    onLoad = [this] { Form_Load(); };
    tmrLegal.onTick = [this] { tmrLegal_Timer(); };
    cmdNext.onClick = [this] { cmdNext_Click(); };
}

void FrmReadme::Form_Load() {
    State.SmoothSetting =
        ReadIniString(IniPath(), desc::ProgressBarSection, desc::Smooth, L"False");
    ApplyProgressStyle(pgbStatus, State.SmoothSetting);

    if (ReadIniString(IniPath(), desc::Main, desc::Timer, L"").empty()) {
        SecondsLeft = 30;
    } else {
        int32_t delay = ReadIniInt(IniPath(), desc::Main, desc::Timer, 0);
        if (delay > INT16_MAX || delay < INT16_MIN) ReportError(sys::errOverflow, L"Overflow");
        // A delay of 0 or less would never count down to 0: there is nothing to wait for.
        SecondsLeft = static_cast<int16_t>(delay > 0 ? delay : 0);
    }

    pgbStatus.setMax(SecondsLeft);
    pgbStatus.setValue(SecondsLeft);
    pgbStatus.setMin(0);
    lblLegal.setCaption(CountdownLine(SecondsLeft, true));
    setCaption(L"Quillet 2.0");
    cmdNext.setVisible(true);

    sys::Status loaded = txtReadMe.loadFile(sys::exeFolder() + L"\\" + State.Readme);
    if (!loaded.ok()) ReportError(loaded);

    if (SecondsLeft == 0) CountdownDone();
}

void FrmReadme::tmrLegal_Timer() {
    SecondsLeft = static_cast<int16_t>(SecondsLeft - 1);
    if (SecondsLeft == 0) {
        CountdownDone();
    } else {
        lblLegal.setCaption(CountdownLine(SecondsLeft, false));
        pgbStatus.setValue(SecondsLeft);
    }
    ui::doEvents();
}

void FrmReadme::CountdownDone() {
    pgbStatus.setValue(0);
    cmdNext.setCaption(Next);
    lblLegal.setCaption(L"After you've read the author's readme, you may click Next to continue.");
    tmrLegal.setEnabled(false);
}

void FrmReadme::cmdNext_Click() {
    if (cmdNext.caption() == Cancel) {
        tmrLegal.setEnabled(false);
        ConfirmCancel(L"Readme");  // on No it switches the countdown on again
    } else if (cmdNext.caption() == Next) {
        frmAR1->show();
        hide();
    }
}
