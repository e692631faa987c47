#include "packsmith/frmARNew1.h"

#include <utility>

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARNew2.h"
#include "packsmith/frmARReadmeLocation.h"

ui::FormSlot<FrmARNew1> frmARNew1;

FrmARNew1::FrmARNew1() : WizardPage("frmARNew1") {
    txtReadme.readOnly = true;  // only the locating window fills it
    onLoad = ui::handler<&FrmARNew1::Form_Load>(this);
    txtReadme.onClick = ui::handler<&FrmARNew1::txtReadme_Click>(this);
    cmdBrowse.onClick = ui::handler<&FrmARNew1::cmdBrowse_Click>(this);
    cmdNext.onClick = ui::handler<&FrmARNew1::cmdNext_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmARNew1::cmdCancel_Click>(this);
}

// A folder that already holds a package shows that package's details.
void FrmARNew1::Form_Load() {
    std::wstring ini = InstallIniPath();
    // The folder page records Name just before it opens this page, so a new package normally
    // passes this test too; its missing keys then leave the boxes empty.
    if (ReadIniString(ini, desc::Main, desc::Name, L"").empty()) return;
    txtCopyright.setText(ReadIniString(ini, desc::Main, desc::Copyright, L""));
    txtAName.setText(ReadIniString(ini, desc::Main, desc::Author, L""));
    txtAWWW.setText(ReadIniString(ini, desc::Main, desc::WWW, L""));
    txtAEmail.setText(ReadIniString(ini, desc::Main, desc::AuthEmail, L""));
    // Next writes this box back as it stands, so without this line going through the page again
    // would blank the recorded readme.
    txtReadme.setText(ReadIniString(ini, desc::Main, desc::Readme, L""));
}

void FrmARNew1::txtReadme_Click() {
    IdkMessage(text::wide("Use the Browse button to locate the readme file."),
               ui::BoxIcon::Information);
}

void FrmARNew1::cmdBrowse_Click() {
    OpenWindow(*frmARReadmeLocation);
}

// Nothing is written until every box can be recorded.
void FrmARNew1::cmdNext_Click() {
    // Each label goes to FitsDescriptor with its box's text. The readme is left out because the
    // author cannot type in it and the locating window checks a name before setting it.
    const std::pair<const wchar_t*, ui::TextBox*> boxes[] = {{L"The copyright", &txtCopyright},
                                                             {L"The author's name", &txtAName},
                                                             {L"The web site", &txtAWWW},
                                                             {L"The email address", &txtAEmail}};
    for (const auto& [what, box] : boxes) {
        if (!FitsDescriptor(what, box->text())) return;
    }
    std::wstring ini = InstallIniPath();
    WriteIniString(ini, desc::Main, desc::Copyright, txtCopyright.text());
    WriteIniString(ini, desc::Main, desc::Author, txtAName.text());
    WriteIniString(ini, desc::Main, desc::WWW, txtAWWW.text());
    WriteIniString(ini, desc::Main, desc::AuthEmail, txtAEmail.text());
    WriteIniString(ini, desc::Main, desc::Readme, txtReadme.text());
    OpenWindow(*frmARNew2);
    hide();
}

void FrmARNew1::cmdCancel_Click() {
    ConfirmCancel();
}
