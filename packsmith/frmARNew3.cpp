/*
 * Wires the AR file page's buttons to the collection window, DeploySetup and ConfirmCancel; the
 * summary in txtFiles is set from outside, by the collection window's ShowSummary.
 */
#include "packsmith/frmARNew3.h"

#include "packsmith/IDK.h"
#include "packsmith/frmARAddARFiles.h"

ui::FormSlot<FrmARNew3> frmARNew3;

FrmARNew3::FrmARNew3() : WizardPage("frmARNew3") {
    txtFiles.multiLine = true;
    txtFiles.vScroll = true;
    // The text is only a view of install.ini, and nothing here would save an edit.
    txtFiles.readOnly = true;
    cmdAddAR.onClick = ui::handler<&FrmARNew3::cmdAddAR_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARNew3::cmdNext_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmARNew3::cmdCancel_Click>(this);
}

// An open collection window is only brought forward, not loaded again.
void FrmARNew3::cmdAddAR_Click() {
    OpenWindow(*frmARAddARFiles);
}

void FrmARNew3::cmdNext_Click() {
    DeploySetup();
}

void FrmARNew3::cmdCancel_Click() {
    ConfirmCancel();
}
