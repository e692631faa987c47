#include "packsmith/frmARCreate.h"

#include "packsmith/IDK.h"
#include "platform/text.h"

ui::FormSlot<FrmARCreate> frmARCreate;

FrmARCreate::FrmARCreate() : WizardPage("frmARCreate") {
    onLoad = ui::handler<&FrmARCreate::Form_Load>(this);
}

// The clip only decorates the page: a missing one leaves the box empty.
void FrmARCreate::Form_Load() {
    Animation1.open(text::join({BuilderFolder(), "\\filecopy.avi"}));
}
