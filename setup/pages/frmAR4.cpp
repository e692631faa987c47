#include "setup/pages/frmAR4.h"

#include "platform/text.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/OlderVersion.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR3.h"
#include "setup/pages/frmARChanges.h"

ui::FormSlot<FrmAR4> frmAR4;

FrmAR4::FrmAR4() : WizardPage("frmAR4") {
    txtSettings.multiLine = true;
    txtSettings.vScroll = true;
    onLoad = ui::handler<&FrmAR4::Form_Load>(this);
    cmdCancel.onClick = ui::handler<&FrmAR4::cmdCancel_Click>(this);
    cmdBack.onClick = ui::handler<&FrmAR4::cmdBack_Click>(this);
    cmdNext.onClick = ui::handler<&FrmAR4::cmdNext_Click>(this);
    cmdChanges.onClick = ui::handler<&FrmAR4::cmdChanges_Click>(this);
}

// The summary is only shown: the engine works from the state and install.ini,
// whatever the user types here.
void FrmAR4::Form_Load() {
    if (IsDemoPackage()) {
        txtSettings.setText(text::wide("During an install, you'll get Setup information here."));
        return;
    }
    txtSettings.setText(text::join({"AR Package Name: ", State.PackageName, text::CRLF,
                                    "Author's Name: ", State.Author, text::CRLF,
                                    "Destination Folder: ", State.DestinationFolder, text::CRLF,
                                    "Total Files to install: ", text::dec(State.TotalFiles)}));
}

void FrmAR4::cmdCancel_Click() {
    ConfirmCancel(L"");
}

void FrmAR4::cmdBack_Click() {
    unload();
    frmAR3->show();
}

// The engine shows its own page, unloads this one and goes on to the finish page.
// An older version over a newer one is asked first: No keeps the page.
void FrmAR4::cmdNext_Click() {
    if (!InstallOverNewerAllowed()) return;
    InstallFiles();
}

// The page waits hidden; the window brings it back when it closes.
void FrmAR4::cmdChanges_Click() {
    frmARChanges->show();
    hide();
}
