#include "packsmith/frmARCreate.h"

#include "packsmith/IDK.h"

ui::FormSlot<FrmARCreate> frmARCreate;

FrmARCreate::FrmARCreate() : WizardPage("frmARCreate") {
    onLoad = ui::handler<&FrmARCreate::Form_Load>(this);
}

// The clip only decorates the page: a missing one leaves the box empty.
void FrmARCreate::Form_Load() {
    Animation1.open(BuilderFolder() + L"\\filecopy.avi");
}
