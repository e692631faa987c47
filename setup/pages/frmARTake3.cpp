#include "setup/pages/frmARTake3.h"

#include "platform/text.h"
#include "setup/pages/TakeBackFiles.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmARChanges.h"
#include "setup/pages/frmARTake2.h"

ui::FormSlot<FrmARTake3> frmARTake3;

namespace {

// The files of a plan that it deals with in one way, under their heading.
std::wstring ReviewGroup(const TakeBackPlan& plan, TakeBackItem::Kind kind, text::Part heading) {
    std::wstring lines;
    for (const TakeBackItem& item : plan.items) {
        if (item.kind != kind) continue;
        lines += text::CRLF + (L"    " + item.name);
        if (!item.laterPackage.empty()) lines += text::join({" (by '", item.laterPackage, "')"});
    }
    return lines.empty() ? L"" : text::join({text::CRLF, heading, lines});
}

std::wstring ReviewFiles(const TakeBackPlan& plan) {
    return ReviewGroup(plan, TakeBackItem::PutBack, "Files to put back (the files it replaced):") +
           ReviewGroup(plan, TakeBackItem::Remove, "Files to remove (the files it added):") +
           ReviewGroup(plan, TakeBackItem::PassedOn,
                       "Files that stay (a later add-on replaced them):") +
           ReviewGroup(plan, TakeBackItem::Changed,
                       "Files that stay (changed since it installed them):") +
           ReviewGroup(plan, TakeBackItem::ChangedUnder,
                       "Files that stay (changed since it installed them, then replaced by a "
                       "later add-on; both files stay kept):") +
           ReviewGroup(plan, TakeBackItem::Lost,
                       "Files that stay as it put them (the files they replaced are lost: "
                       "missing or changed in the folder ~QUILLET.REC):");
}

}  // namespace

FrmARTake3::FrmARTake3() : WizardPage("frmARTake3") {
    txtSettings.multiLine = true;
    txtSettings.vScroll = true;
    txtSettings.readOnly = true;
    onLoad = ui::handler<&FrmARTake3::Form_Load>(this);
    cmdCancel.onClick = ui::handler<&FrmARTake3::cmdCancel_Click>(this);
    cmdBack.onClick = ui::handler<&FrmARTake3::cmdBack_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARTake3::cmdNext_Click>(this);
    cmdChanges.onClick = ui::handler<&FrmARTake3::cmdChanges_Click>(this);
}

// The summary is only shown: the take-back works from the plans.
void FrmARTake3::Form_Load() {
    const std::wstring folder = text::join({"Game Folder: ", State.TakeBackFolder});
    if (!State.TakeEverything) {
        const RecordedPackage& p = State.Record.packages[static_cast<size_t>(State.TakeBackIndex)];
        txtSettings.setText(
            text::join({"AR Package Name: ", p.name, text::CRLF, "Author's Name: ", p.author,
                        text::CRLF, folder, ReviewFiles(State.TakeBackPlans.front())}));
        return;
    }
    std::wstring names, files;
    for (const TakeBackPlan& plan : State.TakeBackPlans) {
        names += (names.empty() ? L"" : L", ") + plan.packageName;
        files += text::join(
            {text::CRLF, text::CRLF, "AR Package Name: ", plan.packageName, ReviewFiles(plan)});
    }
    txtSettings.setText(
        text::join({"AR Packages (taken back in this order): ", names, text::CRLF, folder, files}));
}

void FrmARTake3::cmdCancel_Click() {
    ConfirmTakeBackCancel();
}

void FrmARTake3::cmdBack_Click() {
    frmARTake2->show();
    unload();
}

// The take-back shows its own page, unloads this one and goes on to the done page.
void FrmARTake3::cmdNext_Click() {
    TakeBackFiles();
}

// The page waits hidden; the window brings it back when it closes.
void FrmARTake3::cmdChanges_Click() {
    frmARChanges->show();
    hide();
}
