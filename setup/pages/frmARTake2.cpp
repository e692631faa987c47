#include "setup/pages/frmARTake2.h"

#include "platform/text.h"
#include "setup/engine/ProgramEntries.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmARTake1.h"
#include "setup/pages/frmARTake3.h"

ui::FormSlot<FrmARTake2> frmARTake2;

FrmARTake2::FrmARTake2() : WizardPage("frmARTake2") {
    onLoad = ui::handler<&FrmARTake2::Form_Load>(this);
    lstPackages.onClick = ui::handler<&FrmARTake2::lstPackages_Click>(this);
    lstPackages.onDblClick = ui::handler<&FrmARTake2::lstPackages_DblClick>(this);
    chkAll.onClick = ui::handler<&FrmARTake2::chkAll_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmARTake2::cmdCancel_Click>(this);
    cmdBack.onClick = ui::handler<&FrmARTake2::cmdBack_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARTake2::cmdNext_Click>(this);
}

// The list shows the choice made before (Back from the review page), or the
// package the command line names; one add-on alone in it is chosen already.
void FrmARTake2::Form_Load() {
    for (const RecordedPackage& p : State.Record.packages) {
        lstPackages.addItem(p.time.empty() ? p.name
                                           : text::join({p.name, " (installed ", p.time, ")"}));
    }
    bool missing = false;
    if (!State.TakeEverything && State.TakeBackIndex < 0 && !State.TakeBackName.empty()) {
        State.TakeBackIndex =
            FindNamedPackage(State.TakeBackFolder, State.Record, State.TakeBackName);
        missing = State.TakeBackIndex < 0;
    }
    if (!State.TakeEverything && State.TakeBackIndex < 0 && State.Record.packages.size() == 1) {
        State.TakeBackIndex = 0;
    }
    if (missing) {
        lblAid.setCaption(
            text::join({"'", State.TakeBackName, "' is not recorded in '", State.TakeBackFolder,
                        "' (it may have been taken back already).  These add-ons are, the "
                        "newest last: choose the one you want to take back, or take "
                        "everything back."}));
    } else {
        lblAid.setCaption(
            text::join({"The add-ons recorded in '", State.TakeBackFolder,
                        "', the newest last.  Choose the one you want to take back, or take "
                        "everything back."}));
    }
    chkAll.setValue(State.TakeEverything);
    lstPackages.setListIndex(State.TakeBackIndex);
    lstPackages.setEnabled(!State.TakeEverything);
    cmdNext.setEnabled(State.TakeEverything || State.TakeBackIndex >= 0);
}

void FrmARTake2::lstPackages_Click() {
    State.TakeBackIndex = lstPackages.listIndex();
    cmdNext.setEnabled(State.TakeBackIndex >= 0);
}

// The double-click has chosen the package (lstPackages_Click) and goes on.
void FrmARTake2::lstPackages_DblClick() {
    if (cmdNext.enabled()) cmdNext_Click();
}

// Everything, or the one chosen in the list: the list stands aside meanwhile.
void FrmARTake2::chkAll_Click() {
    State.TakeEverything = chkAll.value();
    lstPackages.setEnabled(!State.TakeEverything);
    if (State.TakeEverything) {
        State.TakeBackIndex = -1;
        lstPackages.setListIndex(-1);
    }
    cmdNext.setEnabled(State.TakeEverything || State.TakeBackIndex >= 0);
}

void FrmARTake2::cmdCancel_Click() {
    ConfirmTakeBackCancel();
}

void FrmARTake2::cmdBack_Click() {
    frmARTake1->show();
    unload();
}

void FrmARTake2::cmdNext_Click() {
    PlanChosenTakeBack();
    frmARTake3->show();
    unload();
}
