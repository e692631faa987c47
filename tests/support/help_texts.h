// The installer's two help texts as the user reads them: the command-line
// switch list and how to pass a switch in a compiled package. The host tests and
// the tests of the real windows under Wine both hold the screens to them.
#pragma once

#include <string>

namespace helptext {

inline const std::wstring SwitchList =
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

inline const std::wstring PassingSwitches =
    L"Here's how to pass a switch for the end-user to see (provided you're using a "
    L"Self-Extracting EXE):\r\n"
    L"1. In your package folder, rename setup.exe to setupa.exe\r\n"
    L"2. Copy setup.bat to your package folder, and open the copy in the package folder.  You "
    L"can use Notepad for this.\r\n"
    L"3. On the line right after 'REM Below, change the switches as needed', change the switch "
    L"to whatever switch you want to pass.\r\n"
    L"4. When creating the Self-Extracting EXE, tell it that the program to launch should be "
    L"'setup.bat'.\r\n"
    L"I have instructions on the Quillet site on how to set this up for the following "
    L"programs:\r\n"
    L"InstallShield PackageForTheWeb 4.0, WinZip Self-Extractor 2.2, and ZipCentral 3.00 (with "
    L"the exception of WinZip SE, they are free downloads and links to all three are at the "
    L"Quillet web site)";

}  // namespace helptext
