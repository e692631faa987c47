// Each program defines its start-up procedure under this name; the Windows entry
// point hardens the process, starts the Win32 backend and runs it through ui::run.
#pragma once

void programStartup();
