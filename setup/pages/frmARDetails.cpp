#include "setup/pages/frmARDetails.h"

#include "platform/text.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR1.h"

ui::FormSlot<FrmARDetails> frmARDetails;

FrmARDetails::FrmARDetails() : WizardPage("frmARDetails") {
    txtDetails.multiLine = true;
    txtDetails.vScroll = true;
    txtDetails.readOnly = true;
    HLink1.align = ui::Align::Center;
    onLoad = ui::handler<&FrmARDetails::Form_Load>(this);
    cmdNext.onClick = ui::handler<&FrmARDetails::cmdNext_Click>(this);
    onUnload = ui::handler<&FrmARDetails::Form_Unload>(this);
}

void FrmARDetails::Form_Load() {
    std::wstring details = text::join({"AR Package Name: ", State.PackageName, text::CRLF,
                                       "Author's Name: ", State.Author, text::CRLF,
                                       "Author's Email Address: ", State.AuthEmail, text::CRLF,
                                       "Midtown Madness Edition Required: ", State.GameName,
                                       text::CRLF, "Web Site: ", State.WWW, text::CRLF});
    if (IsDemoPackage()) {
        details += L"This is the Quillet Demo, therefore no files will be installed.";
    } else {
        details +=
            text::join({"Number of AR files to be installed: ", text::dec(State.TotalFiles)});
    }
    if (!State.Switch.empty()) {
        details += text::join({text::CRLF, text::CRLF,
                               "Quillet Switch Detected: ", text::trim(text::lower(State.Switch))});
    }
    txtDetails.setText(details);

    if (!State.WWW.empty()) {
        HLink1.setAddress(State.WWW);
    } else {
        HLink1.setVisible(false);
    }
}

void FrmARDetails::cmdNext_Click() {
    unload();
}

// OK and the close box both end here; the welcome page was hidden and comes back
// as it was left.
void FrmARDetails::Form_Unload() {
    frmAR1->show();
}
