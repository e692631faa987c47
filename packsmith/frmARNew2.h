// The interface options page: the installer's progress-bar style, the readme
// delay and the game the package needs, with a live example bar; and the
// package's version.
#pragma once

#include "common/WizardPage.h"

class FrmARNew2 : public WizardPage {
public:
    FrmARNew2();

    ui::Label lblPGBDisplay{
        *this, "lblPGBDisplay", {360, 1035, 2760, 255}, "Progress Bar Display:"};
    ui::OptionGroup optPGBDisplay;
    ui::OptionButton optPGBDisplay0{
        *this, "optPGBDisplay(0)", {480, 1320, 2640, 285}, "&Smooth Display", optPGBDisplay, 0};
    ui::OptionButton optPGBDisplay1{
        *this, "optPGBDisplay(1)", {480, 1650, 2640, 285}, "&Windows Standard", optPGBDisplay, 1};
    ui::Label lblExample{*this, "lblExample", {360, 2130, 2760, 255}, "Progress Bar Example:"};
    ui::ProgressBar pgbStatus{*this, "pgbStatus", {360, 2430, 2760, 300}};
    ui::Button cmdStart{*this, "cmdStart", {360, 2880, 1575, 375}, "&Start Example"};
    // Ticks once a second and starts disabled; cmdStart_Click turns it on.
    ui::Timer tmrExample{*this, "tmrExample", 1000, false};

    ui::Frame fraMMV{*this, "fraMMV", {3480, 990, 3135, 1110}, "Midtown Madness Version Needed"};
    ui::OptionGroup optMMV;
    ui::OptionButton optMMV0{
        *this, "optMMV(0)", {240, 330, 2760, 285}, "Midtown Madness &1", optMMV, 0};
    ui::OptionButton optMMV1{
        *this, "optMMV(1)", {240, 690, 2760, 285}, "Midtown Madness &2", optMMV, 1};

    ui::KeyLabel lblReadmeDelay{*this, "lblReadmeDelay", {3480, 2430, 1335, 255}, "Readme &Delay:"};
    ui::TextBox txtReadmeDelay{*this, "txtReadmeDelay", {4860, 2385, 495, 315}};
    ui::UpDown udDelay{*this, "udDelay", {5355, 2385, 255, 315}, txtReadmeDelay, 10, 99, 30};
    ui::Label lblDelayHint{*this,
                           "lblDelayHint",
                           {3480, 2820, 3135, 435},
                           "(use the up/down arrows to change between 10 and 99 seconds)"};
    // The package's version, which the installer shows and records.
    ui::Label lblVersion{*this, "lblVersion", {3480, 3450, 1335, 255}, "Version:"};
    ui::TextBox txtVersion{*this, "txtVersion", {4860, 3405, 1755, 315}};

private:
    void Form_Load();
    void optPGBDisplay_Click(int index);
    void optMMV_Click(int index);
    void cmdStart_Click();
    void tmrExample_Timer();
    void cmdNext_Click();
    void cmdCancel_Click();
};

extern ui::FormSlot<FrmARNew2> frmARNew2;
