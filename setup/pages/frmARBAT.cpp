#include "setup/pages/frmARBAT.h"

#include "platform/forms.h"
#include "platform/program.h"
#include "platform/text.h"
#include "setup/pages/Utility.h"

ui::FormSlot<FrmARBAT> frmARBAT;

namespace {

// In 8 bits (ASCII): the text box takes it widened.
constexpr char SwitchPassingText[] =
    "Here's how to pass a switch for the end-user to see (provided you're using a "
    "Self-Extracting EXE):\r\n"
    "1. In your package folder, rename setup.exe to setupa.exe\r\n"
    "2. Copy setup.bat to your package folder, and open the copy in the package folder.  You "
    "can use Notepad for this.\r\n"
    "3. On the line right after 'REM Below, change the switches as needed', change the switch "
    "to whatever switch you want to pass.\r\n"
    "4. When creating the Self-Extracting EXE, tell it that the program to launch should be "
    "'setup.bat'.\r\n"
    "I have instructions on the Quillet site on how to set this up for the following "
    "programs:\r\n"
    "InstallShield PackageForTheWeb 4.0, WinZip Self-Extractor 2.2, and ZipCentral 3.00 (with "
    "the exception of WinZip SE, they are free downloads and links to all three are at the "
    "Quillet web site)";

}  // namespace

FrmARBAT::FrmARBAT() : WizardPage("frmARBAT") {
    txtSwitch.multiLine = true;
    txtSwitch.vScroll = true;
    txtSwitch.readOnly = true;
    onLoad = ui::handler<&FrmARBAT::Form_Load>(this);
    cmdNext.onClick = ui::handler<&FrmARBAT::cmdNext_Click>(this);
    cmdBack.onClick = ui::handler<&FrmARBAT::cmdBack_Click>(this);
}

void FrmARBAT::Form_Load() {
    txtSwitch.setText(text::wide(SwitchPassingText));
}

void FrmARBAT::cmdNext_Click() {
    ui::endProgram(ExitFinished);
}

void FrmARBAT::cmdBack_Click() {
    StartInstaller(L"Copyright");
}
