#include "setup/pages/frmARTake4.h"

#include "platform/program.h"
#include "platform/text.h"
#include "setup/pages/Utility.h"

ui::FormSlot<FrmARTake4> frmARTake4;

FrmARTake4::FrmARTake4() : WizardPage("frmARTake4") {
    txtDone.multiLine = true;
    txtDone.vScroll = true;
    txtDone.readOnly = true;
    onLoad = ui::handler<&FrmARTake4::Form_Load>(this);
    cmdNext.onClick = ui::handler<&FrmARTake4::cmdNext_Click>(this);
    onUnload = ui::handler<&FrmARTake4::Form_Unload>(this);
}

void FrmARTake4::Form_Load() {
    if (State.TakeEverything) {
        lblDone.setCaption(
            text::wide("The take-back of every recorded add-on is now completed.  The files "
                       "they replaced are back, and the files they added are removed."));
    } else {
        lblDone.setCaption(
            text::join({"The take-back of '", State.TakeBackPlans.front().packageName,
                        "' is now completed.  The files it replaced are back, and the files "
                        "it added are removed."}));
    }
    long long counts[TakeBackItem::Lost + 1] = {};
    std::wstring changed, lost;
    for (const TakeBackPlan& plan : State.TakenBack) {
        for (const TakeBackItem& item : plan.items) {
            ++counts[item.kind];
            if (item.kind != TakeBackItem::Changed && item.kind != TakeBackItem::ChangedUnder &&
                item.kind != TakeBackItem::Lost) {
                continue;
            }
            std::wstring& list = item.kind == TakeBackItem::Lost ? lost : changed;
            list += text::CRLF + (L"    " + item.name);
            if (State.TakeEverything) list += text::join({" ('", plan.packageName, "')"});
        }
    }
    std::wstring done =
        text::join({"Game Folder: ", State.TakeBackFolder, text::CRLF,
                    "Files put back: ", text::dec(counts[TakeBackItem::PutBack]), text::CRLF,
                    "Files removed: ", text::dec(counts[TakeBackItem::Remove])});
    if (counts[TakeBackItem::PassedOn] > 0) {
        done += text::join({text::CRLF, "Files left to a later add-on: ",
                            text::dec(counts[TakeBackItem::PassedOn])});
    }
    if (!changed.empty()) {
        done += text::join(
            {text::CRLF,
             (text::join(
                 {"Files left as they are (changed since they were installed; the add-on stays "
                  "recorded with them):",
                  changed}))});
    }
    if (!lost.empty()) {
        done += text::join(
            {text::CRLF,
             (text::join(
                 {"Files left as the add-on put them (the files they replaced were lost from the "
                  "folder ~QUILLET.REC: copy the game's own files back by hand, from the game's "
                  "CD "
                  "for one):",
                  lost}))});
    }
    txtDone.setText(done);
}

void FrmARTake4::cmdNext_Click() {
    unload();
}

// Finish and the close box both come here.
void FrmARTake4::Form_Unload() {
    ui::endProgram(ExitFinished);
}
