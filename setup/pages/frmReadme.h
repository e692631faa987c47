// The readme gate: shows the author's readme in a window of its own and holds the
// user there for the package's delay before the wizard proper begins.
#pragma once

#include <cstdint>

#include "platform/forms.h"

class FrmReadme : public ui::Form {
public:
    FrmReadme();

    ui::Label lblReadme{*this,
                        "lblReadme",
                        {2257, 60, 5040, 195},
                        "In order to install this file, you must read its author's (or "
                        "authors') readme."};
    ui::HiddenLabel lblText{*this, "lblText", {0, 360}, "Readme"};
    ui::RichTextBox txtReadMe{*this, "txtReadMe", {0, 360, 9555, 5295}};
    ui::HiddenLabel lblProgress{*this, "lblProgress", {180, 5760}, "Reading time"};
    ui::ProgressBar pgbStatus{*this, "pgbStatus", {180, 5760, 9195, 315}};
    ui::Label lblLegal{*this, "lblLegal", {60, 6240, 8295, 315}};
    ui::Button cmdNext{*this, "cmdNext", {8535, 6135, 975, 435}, "&Cancel"};
    ui::Timer tmrLegal{*this, "tmrLegal", 1000, true};

    // The seconds still to wait.
    int16_t SecondsLeft = 0;

private:
    void Form_Load();
    void tmrLegal_Timer();
    void cmdNext_Click();
    void CountdownDone();        // the button turns into Next, the line into the last one
    void LoadReadme();           // shows the readme, or ends in the error report
    void WaitForPackageCheck();  // until the package's files are checked
};

extern ui::FormSlot<FrmReadme> frmReadme;

// What the gate checks of the readme before it shows it, for a run that shows
// none (unattended): install.ini is there, its Readme names a file below the
// package folder, that file can be read, and where the package records it
// (section Integrity) its bytes are those recorded. Each failure ends in the
// gate's error report.
void CheckReadme();
