#include "setup/pages/frmAR2.h"

#include "platform/text.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR1.h"
#include "setup/pages/frmAR3.h"

ui::FormSlot<FrmAR2> frmAR2;

FrmAR2::FrmAR2() : WizardPage("frmAR2") {
    onLoad = ui::handler<&FrmAR2::Form_Load>(this);
    cmdCancel.onClick = ui::handler<&FrmAR2::cmdCancel_Click>(this);
    cmdBack.onClick = ui::handler<&FrmAR2::cmdBack_Click>(this);
    cmdNext.onClick = ui::handler<&FrmAR2::cmdNext_Click>(this);
}

void FrmAR2::Form_Load() {
    lblunAR.setCaption(text::join({"Would you like to visit the author's web site?  Send ",
                                   State.Author, " comments from the site.", text::CRLF,
                                   "Their email address is ", State.AuthEmail}));
    // The link stays visible even without an address; it then opens nothing.
    HLink1.setAddress(State.WWW);
}

void FrmAR2::cmdCancel_Click() {
    ConfirmCancel(L"");
}

// The welcome page was unloaded when the user left it, so it is built anew.
void FrmAR2::cmdBack_Click() {
    frmAR1->show();
    unload();
}

void FrmAR2::cmdNext_Click() {
    frmAR3->show();
    unload();
}
