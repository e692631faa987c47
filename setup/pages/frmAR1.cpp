#include "setup/pages/frmAR1.h"

#include "common/ErrorReport.h"
#include "platform/text.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR2.h"
#include "setup/pages/frmARDetails.h"
#include "setup/pages/frmReadme.h"

ui::FormSlot<FrmAR1> frmAR1;

FrmAR1::FrmAR1() : WizardPage("frmAR1") {
    HLink1.setAddress(ProductWebSite);
    onLoad = ui::handler<&FrmAR1::Form_Load>(this);
    cmdCancel.onClick = ui::handler<&FrmAR1::cmdCancel_Click>(this);
    cmdBack.onClick = ui::handler<&FrmAR1::cmdBack_Click>(this);
    cmdDetails.onClick = ui::handler<&FrmAR1::cmdDetails_Click>(this);
    cmdNext.onClick = ui::handler<&FrmAR1::cmdNext_Click>(this);
}

void FrmAR1::Form_Load() {
    lblWelcome.setCaption(text::join(
        {"This wizard will guide you through the process of installing '", State.PackageName,
         ".'  In order for the installation to continue, you should close down Midtown Madness "
         "if it's running.  This will ensure that the AR file is correctly read."}));
}

void FrmAR1::cmdCancel_Click() {
    ConfirmCancel(L"");
}

// The readme gate was only hidden, so it comes back as it was left.
void FrmAR1::cmdBack_Click() {
    frmReadme->show();
    unload();
}

// The welcome page waits hidden; the details window brings it back when it closes.
void FrmAR1::cmdDetails_Click() {
    frmARDetails->show();
    hide();
}

void FrmAR1::cmdNext_Click() {
    frmAR2->show();
    unload();
}
