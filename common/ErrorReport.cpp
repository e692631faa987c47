#include "common/ErrorReport.h"

#include "common/MessageBoxes.h"
#include "platform/forms.h"
#include "platform/program.h"
#include "platform/text.h"
#include "quillet/BuildSettings.h"

const std::wstring ErrorCodesAddress = QUILLET_ERROR_CODES_ADDRESS;
const std::wstring ProductWebSite = QUILLET_WEB_SITE;

void ReportError(int32_t number, const std::wstring& description) {
    ReportError(number, description,
                number == sys::errDamaged ? ExitDamagedPackage : ExitErrorReport);
}

void ReportError(int32_t number, const std::wstring& description, ExitCode code) {
    if (UnattendedBoxes* quiet = UnattendedSink()) {
        quiet->line(text::join({L"Quillet Error ", text::dec(number), L": ", description}));
        quiet->end(code);
    }
    ui::MessageBox box;
    box.title = text::join({L"Quillet Error ", text::dec(number)});
    box.text = text::join({L"The following error has occured:\r\n", description, L"\r\nError ID: ",
                           text::dec(number), L"\r\nPlease visit '", ErrorCodesAddress,
                           L"' for more information."});
    box.icon = ui::BoxIcon::Warning;
    box.buttons = ui::BoxButtons::OK;
    box.systemModal = true;
    ui::msgBox(box);
    ui::endProgram(code);
}

void ReportError(const sys::Status& failure) {
    ReportError(failure.number(), failure.description());
}
