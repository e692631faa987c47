#include "setup/InstallFiles.h"

#include <algorithm>
#include <vector>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "platform/forms.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/InstallTransaction.h"
#include "setup/SafePath.h"
#include "setup/Utility.h"
#include "setup/frmAR4.h"
#include "setup/frmAR5a.h"
#include "setup/frmAR6.h"

namespace {

std::wstring EntryKey(int index) {
    return desc::FilePrefix + text::dec(index);
}

std::wstring ReadEntry(int index) {
    return ReadIniString(IniPath(), desc::Files, EntryKey(index), L"");
}

// Every entry is read and checked before the first copy, so a refused one leaves
// the game folder untouched; the copies then use the names that were checked.
std::vector<std::wstring> ReadCheckedEntries(int total) {
    std::vector<std::wstring> names;
    for (int index = 1; index <= total; ++index) {
        std::wstring name = ReadEntry(index);
        std::wstring why = RefusalOf(name);
        if (!why.empty()) {
            ReportError(sys::errRefusedPath,
                        L"The package entry " + EntryKey(index) + L" ('" + name +
                            L"') was refused: " + why +
                            L". Nothing has been installed; the game folder is unchanged.");
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Puts the game folder back and ends in the error report, which names the file
// and the reason.
[[noreturn]] void StopInstallation(InstallTransaction& transaction, const sys::Status& failure) {
    std::vector<std::wstring> notRestored = transaction.rollBack();
    std::wstring outcome;
    if (notRestored.empty()) {
        outcome =
            L"The installation has stopped. The game folder is as it was before: the "
            L"files it replaced are back and the files it added are removed.";
    } else {
        outcome = L"The installation has stopped, but these files could not be put back:";
        for (const std::wstring& target : notRestored) outcome += text::CRLF + target;
    }
    ReportError(failure.number, L"Could not install '" + State.CurrentSource + L"': " +
                                    failure.description + text::CRLF + outcome);
}

}  // namespace

void InstallFiles() {
    FrmAR5a* page = &frmAR5a.get();
    page->show();
    ui::doEvents();
    page->pgbStatus.setMin(0);
    page->pgbStatus.setMax(ReadIniInt(IniPath(), desc::Main, desc::TotalFiles, 0));
    page->lblStatus.setCaption(L"Preparing to install...");
    if (FrmAR4* review = frmAR4.ifLoaded()) review->unload();
    ui::doEvents();

    const bool demo = IsDemoPackage();
    const int total = State.TotalFiles;  // the number of passes is fixed before the first
    std::vector<std::wstring> names;
    if (!demo) names = ReadCheckedEntries(total);

    InstallTransaction transaction;
    for (int index = 1; index <= total; ++index) {
        State.CurrentFileIndex = static_cast<int16_t>(index);

        page->lblStatus.setCaption(L"Status: Installing '" + State.PackageName + L"'");
        if (demo)
            page->lblDetails.setCaption(L"This is the Quillet Demo.  No files are being copied.");
        ui::doEvents();
        if (!demo) {
            const std::wstring& name = names[static_cast<size_t>(index - 1)];
            State.CurrentSource = sys::exeFolder() + L"\\" + name;
            int64_t length = 0;
            sys::Status st = sys::fileLength(State.CurrentSource, length);
            if (!st.ok()) StopInstallation(transaction, st);
            page->lblDetails.setCaption(L"Details:" + std::wstring(text::CRLF) + L"File: " +
                                        State.CurrentSource + text::CRLF + L"Size (bytes): " +
                                        text::dec(length));
            ui::doEvents();
            st = transaction.install(State.CurrentSource, State.DestinationFolder + L"\\" + name);
            if (!st.ok()) StopInstallation(transaction, st);
        } else {
            page->tmrDemo.setEnabled(true);
            ui::waitWhile([page] { return page->tmrDemo.enabled(); });
        }
        ui::doEvents();
        page->pgbStatus.setValue(index);
        ui::doEvents();
    }
    State.CurrentFileIndex = static_cast<int16_t>(std::max(total, 0) + 1);
    transaction.commit();

    page->pgbStatus.setValue(page->pgbStatus.max());
    ui::doEvents();
    frmAR6->show();
    frmAR5a->unload();
}
