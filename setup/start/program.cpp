// The installer's entry: the Windows entry point runs this start-up procedure.
#include "platform/program.h"
#include "common/MessageBoxes.h"
#include "setup/pages/Utility.h"

const wchar_t* const programTitle = ProductTitle;

void programStartup() {
    Main();
}
