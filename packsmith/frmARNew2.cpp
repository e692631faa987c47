#include "packsmith/frmARNew2.h"

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARNew3.h"
#include "platform/text.h"

ui::FormSlot<FrmARNew2> frmARNew2;

FrmARNew2::FrmARNew2() : WizardPage("frmARNew2") {
    optMMV0.setContainer(&fraMMV);
    optMMV1.setContainer(&fraMMV);
    txtReadmeDelay.maxLength = 2;
    txtVersion.maxLength = static_cast<int>(desc::VersionLength);
    onLoad = ui::handler<&FrmARNew2::Form_Load>(this);
    optPGBDisplay.onClick = [this](int index) { optPGBDisplay_Click(index); };
    optMMV.onClick = [this](int index) { optMMV_Click(index); };
    cmdStart.onClick = ui::handler<&FrmARNew2::cmdStart_Click>(this);
    tmrExample.onTick = ui::handler<&FrmARNew2::tmrExample_Timer>(this);
    cmdNext.onClick = ui::handler<&FrmARNew2::cmdNext_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmARNew2::cmdCancel_Click>(this);
}

// The version is the one setting the page shows from install.ini: a new version
// of a package starts from the last one's.
void FrmARNew2::Form_Load() {
    txtReadmeDelay.setText(L"30");
    txtVersion.setText(ReadIniString(InstallIniPath(), desc::Main, desc::Version, L""));
}

void FrmARNew2::optPGBDisplay_Click(int index) {
    // Index 0 is the smooth style: it records "True" and restyles the example bar at once, even
    // during a countdown.
    bool smooth = index == 0;
    WriteIniString(InstallIniPath(), desc::ProgressBarSection, desc::Smooth,
                   smooth ? L"True" : L"False");
    pgbStatus.setBorderStyle(smooth ? 1 : 0);
    pgbStatus.setBackColor(smooth ? ui::SysColor::WindowBackground : ui::SysColor::ButtonFace);
    pgbStatus.setSmooth(smooth);
}

void FrmARNew2::optMMV_Click(int index) {
    WriteIniString(InstallIniPath(), desc::Main, desc::MmType, index == 0 ? L"1" : L"2");
}

// The example counts down a delay the way the installer's readme page would, so
// it needs a delay the installer can count.
void FrmARNew2::cmdStart_Click() {
    long long delay = 0;
    if (!text::parseWhole(txtReadmeDelay.text(), delay) || delay < 1 || delay > 99) {
        IdkMessage(
            text::wide("The example needs a readme delay of whole seconds, from 1 to 99.  Type a "
                       "number into the Readme Delay box or use its arrows, then start the example "
                       "again."),
            ui::BoxIcon::Warning);
        return;
    }
    pgbStatus.setMax(static_cast<int>(delay));
    Builder.ExampleCountdown = static_cast<int16_t>(pgbStatus.max());
    pgbStatus.setMin(0);
    tmrExample.setEnabled(true);
    cmdStart.setEnabled(false);
}

void FrmARNew2::tmrExample_Timer() {
    // With a delay of 5, the first five ticks show 4, 3, 2, 1 and 0; the sixth finds zero, stops
    // the timer and gives the Start button back.
    if (Builder.ExampleCountdown != 0) {
        Builder.ExampleCountdown = static_cast<int16_t>(Builder.ExampleCountdown - 1);
        pgbStatus.setValue(Builder.ExampleCountdown);
        return;
    }
    pgbStatus.setValue(0);
    cmdStart.setEnabled(true);
    tmrExample.setEnabled(false);
}

void FrmARNew2::cmdNext_Click() {
    if (optMMV.selected() < 0) {
        IdkMessage(text::wide("You need to select the required version of Midtown Madness!"),
                   ui::BoxIcon::Warning);
        return;
    }
    if (!FitsDescriptor(L"The readme delay", txtReadmeDelay.text()) ||
        !FitsDescriptor(L"The version", txtVersion.text())) {
        return;
    }
    WriteIniString(InstallIniPath(), desc::Main, desc::Timer, txtReadmeDelay.text());
    // A package without a version keeps its install.ini as before.
    if (!txtVersion.text().empty() ||
        !ReadIniString(InstallIniPath(), desc::Main, desc::Version, L"").empty()) {
        WriteIniString(InstallIniPath(), desc::Main, desc::Version, txtVersion.text());
    }
    OpenWindow(*frmARNew3);
    hide();
}

void FrmARNew2::cmdCancel_Click() {
    ConfirmCancel();
}
