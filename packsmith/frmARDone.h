// The done page: names the one-file package; the author test-runs the finished
// package, then leaves.
#pragma once

#include "common/WizardPage.h"

class FrmARDone : public WizardPage {
public:
    FrmARDone();

    ui::Label lblDebug{*this,
                       "lblDebug",
                       {360, 1200, 6120, 1095},
                       "Creation of your setup package is now completed.  You should test it to "
                       "ensure that it's built correctly.  If there's a problem, modify "
                       "install.ini (which is the complete driving force for the Quillet), and "
                       "add / remove .AR files as needed from the folder."};
    // The one-file package, on a line of its own under the text.
    ui::Label lblPackage{*this, "lblPackage", {360, 2415, 6120, 255}};
    ui::Button cmdTest{*this, "cmdTest", {360, 2880, 1815, 375}, "&Test Package"};
    // Under the button: the one-file package is the folder as it was packed,
    // made again after any change, and where it lies (its full path).
    ui::Label lblMakeAgain{*this, "lblMakeAgain", {360, 3375, 6120, 855}};

private:
    void Form_Load();
    void cmdTest_Click();
    void cmdNext_Click();
};

extern ui::FormSlot<FrmARDone> frmARDone;
