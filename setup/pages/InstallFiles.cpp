#include "setup/pages/InstallFiles.h"

#include <algorithm>
#include <vector>

#include "common/Descriptor.h"
#include "common/ErrorReport.h"
#include "common/INIFuncs.h"
#include "common/MessageBoxes.h"
#include "common/SafePath.h"
#include "platform/forms.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/InstallJournal.h"
#include "setup/engine/InstallTransaction.h"
#include "setup/package/Integrity.h"
#include "setup/pages/GameFolder.h"
#include "setup/pages/Utility.h"
#include "setup/pages/frmAR4.h"
#include "setup/pages/frmAR5a.h"
#include "setup/pages/frmAR6.h"

#ifndef QUILLET_INSTALL_WORKERS
#define QUILLET_INSTALL_WORKERS 4
#endif

int InstallWorkers = QUILLET_INSTALL_WORKERS;

// Every entry is read and checked before the first copy, so a refused one leaves
// the game folder untouched; the copies then use the names that were checked,
// and what section Integrity records of each, if the package has it.
// Section Files is read once, as ReadIniString reads each of its keys: read key
// by key, the file would be scanned once for every entry.
std::vector<InstallTransaction::Entry> ReadCheckedEntries(int total) {
    const IniSection files(IniPath(), desc::Files);
    IntegrityRecord record;
    const bool recorded = ReadIntegrity(IniPath(), !State.Readme.empty(), total, record);
    std::vector<InstallTransaction::Entry> entries;
    for (int index = 1; index <= total; ++index) {
        std::wstring name = files.ReadString(desc::FileKey(index), L"");
        std::wstring why = RefusalOf(name);
        if (!why.empty()) {
            ReportError(sys::errRefusedPath,
                        text::join({"The package entry ", desc::FileKey(index), " ('", name,
                                    "') was refused: ", why, ".", text::CRLF,
                                    "Nothing has been installed; the game folder is unchanged. ",
                                    PackageAtFault}));
        }
        if (const PackedFile* packed = PackedFileOf(name)) {
            entries.push_back(
                {sys::exePath(), std::move(name), {packed->offset, packed->length}, packed->crc});
        } else {
            entries.push_back({text::join({PackageFolder(), "\\", name}), std::move(name)});
        }
        if (recorded) entries.back().recorded = record.files[static_cast<size_t>(index - 1)];
    }
    return entries;
}

namespace {

// The file an entry is copied from, as the user knows it: in the package folder,
// or packed into the exe, named below it.
std::wstring SourceOf(const InstallTransaction::Entry& entry) {
    return text::join({PackageFolder(), "\\", entry.name});
}

// Puts the game folder back and ends in the error report, which names the file,
// its target and the reason, never a work file. A damaged package file is named
// as the package names it: what the player can do is download the package again.
[[noreturn]] void StopInstallation(InstallTransaction& transaction, const sys::Status& failure) {
    std::wstring cause = failure.cause().empty() ? failure.description() : failure.cause();
    std::wstring what = L"The installer could not complete the installation: " + Sentence(cause);
    std::wstring then;
    if (failure.number() == sys::errDamaged) {
        what = cause;
    } else if (int entry = transaction.failedEntry(); entry >= 0) {
        what =
            text::join({"The installer could not install '", SourceOf(transaction.entryOf(entry)),
                        "' as '", transaction.targetOf(entry), "': ", Sentence(cause)});
        then = CloseProgramsAfter(failure);
    }
    std::vector<NotRestored> failed = transaction.rollBack();
    std::wstring outcome;
    if (!sys::folderExists(State.DestinationFolder)) {
        outcome = text::join({"The installation has stopped. ", GoneText(State.DestinationFolder)});
    } else if (failed.empty()) {
        outcome =
            L"The installation has stopped. The game folder is as it was before: the "
            L"files it replaced are back and the files it added are removed." +
            then;
    } else {
        outcome = text::join(
            {"The installation has stopped, but these files could not be put back:", ListOf(failed),
             text::CRLF, CloseProgramsText(L"them"), ": it puts them back first."});
    }
    ReportError(failure.number(), text::join({what, text::CRLF, outcome}));
}

// The file being copied, as the player finds it: its path in the package folder,
// or, packed into the exe, its name there and the exe's ("cabs_sound.ar, from
// Downtown Cabs.exe"), since the path below the exe names no file.
void ShowDetails(FrmAR5a& page, const InstallTransaction::Entry& entry, int64_t length) {
    std::wstring file = text::join({"File: ", State.CurrentSource});
    if (PackedFileOf(entry.name)) {
        const std::wstring exe = sys::exePath();
        file = text::join({entry.name, ", from ", exe.substr(exe.rfind(L'\\') + 1)});
    }
    page.lblDetails.setCaption(text::join(
        {"Details:", text::CRLF, file, text::CRLF, "Size (bytes): ", text::dec(length)}));
}

// The demo package walks the page through every entry, half a second each, and
// touches no file.
void RunDemo(FrmAR5a& page, int total) {
    for (int index = 1; index <= total; ++index) {
        State.CurrentFileIndex = static_cast<int16_t>(index);
        page.lblStatus.setCaption(text::join({"Status: Installing '", State.PackageName, "'"}));
        page.lblDetails.setCaption(
            text::wide("This is the Quillet Demo.  No files are being copied."));
        ui::doEvents();
        page.tmrDemo.setEnabled(true);
        ui::waitWhile([&page] { return page.tmrDemo.enabled(); });
        ui::doEvents();
        page.pgbStatus.setValue(index);
        ui::doEvents();
    }
}

// The copies run on worker threads; this thread keeps the page alive and shows
// each entry as its copy begins and the bar as entries arrive.
void RunInstallation(FrmAR5a& page, const std::vector<InstallTransaction::Entry>& entries) {
    const std::wstring& folder = State.DestinationFolder;
    sys::FolderLock lock;  // to the end of the clean-up
    HoldFolder(page, lock, folder, State.WaitSeconds);
    LogStep(text::join({"Working in the game folder '", folder,
                        "' (another installation into it waits until this run ends)"}));
    UndoUnfinishedInstallation(folder);
    InstallTransaction transaction(folder,
                                   {State.PackageName,
                                    State.Author,
                                    State.GameType,
                                    sys::localTime(),
                                    {},
                                    State.PackageVersion,
                                    State.WWW},
                                   InstallWorkers);
    sys::Status st = transaction.prepare(entries);
    // Failed once its journal was written: rolled back as a failed copy is.
    if (!st.ok() && transaction.phase() == InstallTransaction::Phase::Failed) {
        StopInstallation(transaction, st);
    }
    if (!st.ok()) {
        std::wstring what = Sentence(st.description());
        std::wstring then = CloseProgramsAfter(st);
        if (int failed = transaction.failedEntry(); failed >= 0) {
            State.CurrentSource = SourceOf(entries[static_cast<size_t>(failed)]);
            if (st.number() == sys::errFileNotFound) {
                what = text::join({"The package file '", State.CurrentSource,
                                   "' is missing: the package is not complete."});
                then = L" Get the whole package again, from where you downloaded it.";
            } else if (st.number() != sys::errDamaged) {
                what = text::join({"The installer could not install '", State.CurrentSource, "': ",
                                   Sentence(st.cause().empty() ? st.description() : st.cause())});
            }
        }
        if (!sys::folderExists(folder)) {
            ReportError(st.number(),
                        text::join({GoneText(folder), text::CRLF,
                                    "Nothing has been installed. Check where the game is, "
                                    "and start the installer again."}));
        }
        ReportError(st.number(),
                    text::join({what, text::CRLF,
                                "Nothing has been installed. The game folder is as it was "
                                "before.",
                                then}));
    }
    for (const std::wstring& file : transaction.keptAsYours()) {
        LogStep(
            text::join({"Kept '", file,
                        "', which you changed since the add-on's earlier version put it there"}));
    }
    for (const std::wstring& file : transaction.takenBack()) {
        LogStep(text::join({"Taking back '", file, "', which this version no longer has"}));
    }
    State.KeptAsYours = transaction.keptAsYours();
    st = transaction.start();
    if (!st.ok()) StopInstallation(transaction, st);
    // The details show a file being copied: the last one begun, and when that one
    // is in place while others are still being copied, the last of those.
    auto show = [&](int entry) {
        State.CurrentFileIndex = static_cast<int16_t>(entry + 1);
        State.CurrentSource = SourceOf(entries[static_cast<size_t>(entry)]);
        ShowDetails(page, entries[static_cast<size_t>(entry)], transaction.lengthOf(entry));
    };
    std::vector<int> copying;
    int installed = 0;
    std::vector<InstallTransaction::News> batch;
    while (transaction.next(batch)) {
        for (const InstallTransaction::News& news : batch) {
            if (news.kind == InstallTransaction::News::Unchanged) {
                LogStep(text::join(
                    {"Left '", transaction.targetOf(news.entry), "' as it is (unchanged)"}));
                page.pgbStatus.setValue(++installed);
            } else if (news.kind == InstallTransaction::News::Started) {
                copying.push_back(news.entry);
                page.lblStatus.setCaption(
                    text::join({"Status: Installing '", State.PackageName, "'"}));
                show(news.entry);
            } else {
                bool shown = State.CurrentFileIndex == news.entry + 1;
                std::erase(copying, news.entry);
                LogStep(text::join({"Installed '", transaction.targetOf(news.entry), "'"}));
                if (shown && !copying.empty()) show(copying.back());
                page.pgbStatus.setValue(++installed);
            }
        }
        ui::doEvents();
    }
    st = transaction.finish();
    if (st.ok()) st = transaction.commit();
    if (!st.ok()) StopInstallation(transaction, st);
    LogStep(text::join({"The installation of '", State.PackageName, "' is complete"}));
    st = transaction.cleanUp();
    if (!st.ok()) {
        Tell(text::join(
                 {"The files are installed, but the installer could not remove its work folder '",
                  WorkFolderOf(folder), "': ", Sentence(st.description()), text::CRLF,
                  "The game is ready to play; the next installation into this folder removes "
                  "the work folder."}),
             ProductTitle, ui::BoxIcon::Warning);
    }
}

}  // namespace

void InstallFiles() {
    FrmAR5a* page = &OpenProgressPage();
    ui::doEvents();
    page->pgbStatus.setMin(0);
    page->pgbStatus.setMax(ReadIniInt(IniPath(), desc::Main, desc::TotalFiles, 0));
    page->lblStatus.setCaption(text::wide("Preparing to install..."));
    if (FrmAR4* review = frmAR4.ifLoaded()) review->unload();
    ui::doEvents();

    const int total = State.TotalFiles;  // the number of passes is fixed before the first
    // A package with no entries changes nothing: it takes no lock, makes no work
    // folder and no record, and hands over to the finish page at once, also in a
    // game folder that cannot be written.
    if (IsDemoPackage()) {
        RunDemo(*page, total);
    } else if (total > 0) {
        const std::vector<InstallTransaction::Entry> entries = ReadCheckedEntries(total);
        LogStep(text::join({"Checked the ", text::dec(total), " files that the package lists"}));
        RunInstallation(*page, entries);
    }
    State.CurrentFileIndex = static_cast<int16_t>(std::max(total, 0) + 1);

    page->pgbStatus.setValue(page->pgbStatus.max());
    ui::doEvents();
    if (!State.Unattended) frmAR6->show();
    frmAR5a->unload();
}
