// The installer's entry: the Windows entry point runs this start-up procedure.
#include "platform/program.h"
#include "setup/Utility.h"

void programStartup() {
    Main();
}
