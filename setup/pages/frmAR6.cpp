#include "setup/pages/frmAR6.h"

#include "common/MessageBoxes.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/GameFinder.h"
#include "setup/pages/Utility.h"

ui::FormSlot<FrmAR6> frmAR6;

FrmAR6::FrmAR6() : WizardPage("frmAR6") {
    onLoad = ui::handler<&FrmAR6::Form_Load>(this);
    cmdNext.onClick = ui::handler<&FrmAR6::cmdNext_Click>(this);
    onQueryUnload = [this](bool&, ui::UnloadMode) { Form_QueryUnload(); };
    onUnload = ui::handler<&FrmAR6::Form_Unload>(this);
}

void FrmAR6::Form_Load() {
    if (IsDemoPackage()) {
        lblSetup.setCaption(text::wide("Thanks for using the Quillet Demo"));
        chkMM.setVisible(false);
        chkMM.setValue(false);
        return;
    }
    lblSetup.setCaption(
        text::join({"The installation is now completed.  If you'd like, you may launch ",
                    State.GameName, " by checking the box below before clicking Finish."}));
    chkMM.setCaption(text::join({"Start ", State.GameName}));
    // An update names the files the player had changed, which it kept.
    if (!State.KeptAsYours.empty()) {
        std::wstring names;
        for (const std::wstring& file : State.KeptAsYours) {
            names +=
                (names.empty() ? L"" : L", ") + file.substr(State.DestinationFolder.size() + 1);
        }
        lblSetup.setCaption(
            text::join({lblSetup.caption(), "  The files you had changed are kept: ", names, "."}));
    }
}

void FrmAR6::cmdNext_Click() {
    unload();
}

// Finish and the close box both come here. The game is started without waiting
// for it; if it cannot be started the user is told, and the installer ends all
// the same.
void FrmAR6::Form_QueryUnload() {
    if (!chkMM.value()) return;
    const std::wstring program = GameExeOf(State.GameType);  // none for another game type
    if (program.empty()) return;
    const std::wstring game = text::join({State.DestinationFolder, "\\", program});
    sys::Status started = sys::startProgram(game);
    if (!started.ok()) {
        Tell(
            text::join({"The installer could not start ", State.GameName, " from '", game, "': ",
                        Sentence(started.cause().empty() ? started.description() : started.cause()),
                        text::CRLF, text::CRLF,
                        "The add-on is installed: start the game as you usually do."}),
            ProductTitle, ui::BoxIcon::Warning);
    }
}

void FrmAR6::Form_Unload() {
    ui::endProgram(ExitFinished);
}
