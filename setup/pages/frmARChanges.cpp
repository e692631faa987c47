#include "setup/pages/frmARChanges.h"

#include <string>
#include <vector>

#include "platform/text.h"
#include "setup/pages/PlannedChanges.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR4.h"
#include "setup/pages/frmARTake3.h"

ui::FormSlot<FrmARChanges> frmARChanges;

FrmARChanges::FrmARChanges() : WizardPage("frmARChanges") {
    txtChanges.multiLine = true;
    txtChanges.vScroll = true;
    txtChanges.readOnly = true;
    onLoad = ui::handler<&FrmARChanges::Form_Load>(this);
    cmdNext.onClick = ui::handler<&FrmARChanges::cmdNext_Click>(this);
    onUnload = ui::handler<&FrmARChanges::Form_Unload>(this);
}

// Looking at the files takes a moment for large ones; the window says why when
// it cannot tell.
void FrmARChanges::Form_Load() {
    std::vector<std::wstring> lines;
    if (State.TakingBack) {
        lines = TakeBackChangeLines();
    } else if (sys::Status st = InstallationChanges(lines); !st.ok()) {
        lines = {st.description()};
    }
    std::wstring shown;
    for (const std::wstring& line : lines) {
        shown += (shown.empty() ? L"" : text::CRLF) + line;
    }
    txtChanges.setText(shown);
}

void FrmARChanges::cmdNext_Click() {
    unload();
}

// The review page was hidden, and comes back as it was left.
void FrmARChanges::Form_Unload() {
    if (State.TakingBack) {
        frmARTake3->show();
    } else {
        frmAR4->show();
    }
}
