#include "setup/frmReadme.h"

ui::FormSlot<FrmReadme> frmReadme;

FrmReadme::FrmReadme() : ui::Form("frmReadme", L"Author's Readme - Quillet 2.0", 9555, 6585) {
    closeBox = true;
    programIcon = true;
    lblReadme.autoSize = true;
    cmdNext.setVisible(false);
    defaultButton = &cmdNext;
    onLoad = [this] { Form_Load(); };
    tmrLegal.onTick = [this] { tmrLegal_Timer(); };
    cmdNext.onClick = [this] { cmdNext_Click(); };
}

void FrmReadme::Form_Load() {}
void FrmReadme::tmrLegal_Timer() {}
void FrmReadme::cmdNext_Click() {}
