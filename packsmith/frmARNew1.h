// The author details page: the author's name, e-mail, web site and copyright, and
// the readme, which the locating window puts into the package folder.
#pragma once

#include "common/WizardPage.h"

class FrmARNew1 : public WizardPage {
public:
    FrmARNew1();

    ui::KeyLabel lblReadme{*this, "lblReadme", {360, 1185, 1455, 255}, "&Readme File:"};
    ui::TextBox txtReadme{*this, "txtReadme", {1860, 1140, 3480, 315}};
    ui::Button cmdBrowse{*this, "cmdBrowse", {5460, 1110, 1080, 375}, "&Browse..."};
    ui::KeyLabel lblAName{*this, "lblAName", {360, 1785, 1455, 255}, "&Author's Name:"};
    ui::TextBox txtAName{*this, "txtAName", {1860, 1740, 4680, 315}};
    ui::KeyLabel lblAEmail{*this, "lblAEmail", {360, 2385, 1455, 255}, "Author's &Email:"};
    ui::TextBox txtAEmail{*this, "txtAEmail", {1860, 2340, 4680, 315}};
    ui::KeyLabel lblAWWW{*this, "lblAWWW", {360, 2985, 1455, 255}, "&Web Site:"};
    ui::TextBox txtAWWW{*this, "txtAWWW", {1860, 2940, 4680, 315}};
    ui::KeyLabel lblCopyright{*this, "lblCopyright", {360, 3585, 1455, 255}, "Co&pyight:"};
    ui::TextBox txtCopyright{*this, "txtCopyright", {1860, 3540, 4680, 315}};

private:
    void Form_Load();
    void txtReadme_Click();
    void cmdBrowse_Click();
    void cmdNext_Click();
    void cmdCancel_Click();
};

extern ui::FormSlot<FrmARNew1> frmARNew1;
