// The error report both programs end with on an unexpected failure.
#pragma once

#include <cstdint>
#include <string>

#include "platform/program.h"
#include "platform/system.h"

// The address of the web page that explains the error numbers; a setting of the
// build. It is shown in the report, never opened.
extern const std::wstring ErrorCodesAddress;
// The product's own web site, a setting of the build.
extern const std::wstring ProductWebSite;

// Shows the system-modal warning box "Quillet Error <number>" with the four lines
// of the report, then ends the program with ExitErrorReport, or with
// ExitDamagedPackage for sys::errDamaged, so that a batch file tells a damaged
// download from other failures. In an unattended run the report is a line of
// its log ("Quillet Error <number>: <description>") instead of the box.
[[noreturn]] void ReportError(int32_t number, const std::wstring& description);
// The same report, ending the program with `code`.
[[noreturn]] void ReportError(int32_t number, const std::wstring& description, ExitCode code);
[[noreturn]] void ReportError(const sys::Status& failure);
