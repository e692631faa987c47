// The builder's entry: the Windows entry point runs this start-up procedure.
#include "platform/program.h"
#include "packsmith/IDK.h"

const wchar_t* const programTitle = IdkTitle;

void programStartup() {
    Main();
}
