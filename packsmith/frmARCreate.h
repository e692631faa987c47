// The creating page: on screen, with its file-copy clip, while the collection
// window copies the picked files; that window drives its status line and bar.
#pragma once

#include "common/WizardPage.h"

class FrmARCreate : public WizardPage {
public:
    FrmARCreate();

    ui::Animation Animation1{*this, "Animation1", {1380, 1140, 4080, 900}};
    ui::Label lblStatus{*this, "lblStatus", {360, 2400, 6120, 495}, "lblStatus"};
    ui::HiddenLabel lblProgress{*this, "lblProgress", {360, 3060}, "Progress"};
    ui::ProgressBar pgbStatus{*this, "pgbStatus", {360, 3060, 6120, 300}};

private:
    void Form_Load();
};

extern ui::FormSlot<FrmARCreate> frmARCreate;
