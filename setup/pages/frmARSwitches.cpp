#include "setup/pages/frmARSwitches.h"

#include "platform/forms.h"
#include "platform/program.h"
#include "setup/pages/Utility.h"

ui::FormSlot<FrmARSwitches> frmARSwitches;

namespace {

const wchar_t* const SwitchListText =
    L"Quillet 2.0 Command Line Options:\r\n"
    L"'Prompt': This tells the installer that you want to get a simple 'Do you want to install "
    L"(AR Package Name)?' prompt.  Your choices are Yes or No.\r\n"
    L"'Copyright': This displays the Copyright information for the Quillet, and an optional "
    L"copyright message from the author (Provided the 'copyright' field of install.ini has a "
    L"message in it).\r\n"
    L"'CopyrightA': This displays the Copyright message just like the 'Copyright' switch, but "
    L"CopyrightA runs the installer after.  CopyrightA Requires you to have a message.\r\n"
    L"'Command': Brings this screen up.\r\n"
    L"'SWAHelp': This shows how to pass command line switches that you want the end user to "
    L"see.\r\n"
    L"\r\n"
    L"Notes:\r\n"
    L"*Sorry, but switches can't be combined\r\n"
    L"*An example of correctly passing a switch (yes, do include the quotes):\r\n"
    L"\"C:\\Program Files\\Brindlecote\\Quillet IDK\\Redist\\setup.exe\" Command\r\n";

}  // namespace

FrmARSwitches::FrmARSwitches() : WizardPage("frmARSwitches") {
    txtSwitch.multiLine = true;
    txtSwitch.vScroll = true;
    txtSwitch.readOnly = true;
    txtSwitch.setText(SwitchListText);
    cmdNext.onClick = ui::handler<&FrmARSwitches::cmdNext_Click>(this);
    cmdBack.onClick = ui::handler<&FrmARSwitches::cmdBack_Click>(this);
    onUnload = ui::handler<&FrmARSwitches::Form_Unload>(this);
}

void FrmARSwitches::cmdNext_Click() {
    unload();
}

void FrmARSwitches::cmdBack_Click() {
    StartInstaller(L"Copyright");
}

// This is the last window of its process: closing it ends the installer.
void FrmARSwitches::Form_Unload() {
    ui::endProgram(ExitFinished);
}
