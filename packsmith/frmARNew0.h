// The package folder page: the author names the package, and the page derives the
// package folder from the name, beside the builder.
#pragma once

#include "common/WizardPage.h"

class FrmARNew0 : public WizardPage {
public:
    FrmARNew0();

    ui::KeyLabel lblPackage{*this, "lblPackage", {360, 1725, 1455, 255}, "&Package Name:"};
    ui::TextBox txtPackage{*this, "txtPackage", {1860, 1680, 4680, 315}};
    ui::KeyLabel lblProject{*this, "lblProject", {360, 2325, 1455, 255}, "Package &Folder:"};
    ui::TextBox txtProject{*this, "txtProject", {1860, 2280, 4680, 315}};

private:
    void Form_Load();
    void txtPackage_Change();
    void txtProject_Change();
    void cmdNext_Click();
    void cmdCancel_Click();
};

extern ui::FormSlot<FrmARNew0> frmARNew0;
