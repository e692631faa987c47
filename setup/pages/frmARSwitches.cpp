#include "setup/pages/frmARSwitches.h"

#include "platform/forms.h"
#include "platform/program.h"
#include "platform/text.h"
#include "setup/pages/Utility.h"

ui::FormSlot<FrmARSwitches> frmARSwitches;

namespace {

// In 8 bits (ASCII): the text box takes it widened.
constexpr char SwitchListText[] =
    "Quillet 2.0 Command Line Options:\r\n"
    "'Prompt': This tells the installer that you want to get a simple 'Do you want to install "
    "(AR Package Name)?' prompt.  Your choices are Yes or No.\r\n"
    "'Copyright': This displays the Copyright information for the Quillet, and an optional "
    "copyright message from the author (Provided the 'copyright' field of install.ini has a "
    "message in it).\r\n"
    "'CopyrightA': This displays the Copyright message just like the 'Copyright' switch, but "
    "CopyrightA runs the installer after.  CopyrightA Requires you to have a message.\r\n"
    "'Command': Brings this screen up.\r\n"
    "'SWAHelp': This shows how to pass command line switches that you want the end user to "
    "see.\r\n"
    "\r\n"
    "Notes:\r\n"
    "*Sorry, but switches can't be combined\r\n"
    "*An example of correctly passing a switch (yes, do include the quotes):\r\n"
    "\"C:\\Program Files\\Brindlecote\\Quillet IDK\\Redist\\setup.exe\" Command\r\n";

}  // namespace

FrmARSwitches::FrmARSwitches() : WizardPage("frmARSwitches") {
    txtSwitch.multiLine = true;
    txtSwitch.vScroll = true;
    txtSwitch.readOnly = true;
    txtSwitch.setText(text::wide(SwitchListText));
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
