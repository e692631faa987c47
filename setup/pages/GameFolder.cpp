#include "setup/pages/GameFolder.h"

#include <cstdint>

#include "common/ErrorReport.h"
#include "common/MessageBoxes.h"
#include "common/SafePath.h"
#include "platform/forms.h"
#include "platform/program.h"
#include "platform/text.h"
#include "setup/engine/InstallRecord.h"
#include "setup/pages/frmAR5a.h"

std::wstring ListOf(const std::vector<NotRestored>& failed) {
    constexpr size_t Shown = 20;
    std::wstring list;
    for (size_t i = 0; i < failed.size() && i < Shown; ++i) {
        list += text::join({text::CRLF, failed[i].target, " (", failed[i].why, ")"});
    }
    if (failed.size() > Shown) {
        list +=
            text::join({text::CRLF, "and ",
                        text::dec(static_cast<long long>(failed.size() - Shown)), " other files"});
    }
    return list;
}

std::wstring GoneText(const std::wstring& folder) {
    return text::join({"The game folder '", folder,
                       "' is no longer there: it was moved, renamed or removed, or its drive was "
                       "disconnected."});
}

std::wstring CloseProgramsText(const std::wstring& files) {
    return text::join({"Close the programs that use ", files,
                       " (the game, for one) and start the installer again"});
}

std::wstring CloseProgramsAfter(const sys::Status& failure) {
    if (failure.number() != sys::errPermissionDenied) return L"";
    return text::join({" ", CloseProgramsText(L"it"), "."});
}

namespace {

// What a player can do when an earlier run left what the installer cannot undo:
// put the installer's two folders aside, whole. Not the work folder alone: the
// files that run replaced are kept in the record folder, and the next
// installation would remove the kept files that the record does not name.
std::wstring SetAsideText(const std::wstring& folder) {
    return text::join(
        {"To install anyway, move the folder '", WorkFolderOf(folder), "' and the folder '",
         RecordFolderOf(folder),
         "' (if it is there) out of the game folder, to the desktop for one, and start the "
         "installer again. Keep both: they hold the game's files that the add-ons replaced, "
         "which you can then copy back by hand; the add-ons installed before can then no "
         "longer be taken back by the installer."});
}

}  // namespace

// The game folder is held by one installation at a time, from before the recovery
// of an unfinished one to the removal of the work folder; the system lets go of
// the lock when the process ends. While another installation into the folder
// runs, the page says so and tries again at every tick of tmrWait, and Cancel
// asks as on the pages before; then the page is as it was. The time waited is
// counted in ticks, which never come early: a limit is waited out in full.
void HoldFolder(FrmAR5a& page, sys::FolderLock& lock, const std::wstring& folder, int waitSeconds) {
    const std::wstring lockFile = text::join({folder, "\\", LockFileName});
    sys::Status st = lock.take(lockFile);
    if (st.number() == sys::errFileAlreadyOpen) {
        page.lblStatus.setCaption(
            text::wide("Waiting for another installation into this folder to finish..."));
        page.lblDetails.setCaption(
            text::join({"Details:", text::CRLF, "Folder: ", folder, text::CRLF,
                        "Another installation into this folder is running. The "
                        "installer goes on by itself as soon as it has finished."}));
        page.setMousePointer(ui::MouseShape::ArrowHourglass);
        page.cmdCancel.setEnabled(true);
        LogStep(text::join({"Waiting for another installation into '", folder, "' to finish"}));
        for (int64_t waitedMs = 0; st.number() == sys::errFileAlreadyOpen;
             waitedMs += page.tmrWait.interval()) {
            if (waitSeconds >= 0 && waitedMs >= waitSeconds * int64_t{1000}) {
                LogStep(text::join(
                    {"Another installation into '", folder, "' still runs after ",
                     text::dec(waitSeconds), (waitSeconds == 1 ? L" second" : L" seconds"),
                     ", the longest /WAIT lets this run wait. Nothing was changed. Run it "
                     "again once the other has finished, or with a longer /WAIT."}));
                if (UnattendedBoxes* sink = UnattendedSink()) sink->end(ExitFolderBusy);
                ui::endProgram(ExitFolderBusy);
            }
            page.tmrWait.setEnabled(true);
            ui::waitWhile([&page] { return page.tmrWait.enabled(); });
            st = lock.take(lockFile);
        }
        page.cmdCancel.setEnabled(false);
        page.setMousePointer(ui::MouseShape::Hourglass);
        page.lblStatus.setCaption(text::wide("Preparing to install..."));
        page.lblDetails.setCaption(L"");
    }
    if (st.ok()) return;
    if (!sys::folderExists(folder)) {
        ReportError(sys::errPathNotFound,
                    text::join({GoneText(folder), text::CRLF,
                                "Nothing has been changed. Check where the game "
                                "is, and start the installer again."}));
    }
    ReportError(
        st.number(),
        text::join({"The installer cannot write to the game folder '", folder,
                    "': ", Sentence(st.cause().empty() ? st.description() : st.cause()), text::CRLF,
                    "Nothing has been changed. The game folder is as it was "
                    "before. Make sure that the folder is "
                    "not read-only and that your account may change it, and start "
                    "the installer again."}));
}

// An installation or a take-back in this folder that did not finish (killed, or
// the power failed) is undone before the new one begins, and the user is told
// whose it was.
void UndoUnfinishedInstallation(const std::wstring& folder) {
    Recovery r = RecoverFolder(folder);
    const std::wstring earlier = text::join(
        {(r.takeBack ? text::join({"An earlier take-back of '", r.packageName, "' from '"})
                     : text::join({"An earlier installation of '", r.packageName, "' into '"})),
         folder, "' did not finish"});
    const std::wstring undone =
        r.takeBack ? text::join({". The installer has undone it: the files of '", r.packageName,
                                 "' are back in place, and it is still recorded."})
                   : L". The installer has undone it: the files it replaced are back and the "
                     L"files it added are removed.";
    switch (r.outcome) {
        case Recovery::Nothing:
        case Recovery::Cleared:
            return;
        case Recovery::Undone: {
            std::wstring left;
            if (!r.left.empty()) {
                std::vector<NotRestored> others;
                for (const std::wstring& file : r.left) {
                    others.push_back({file, L"not a file it put there"});
                }
                left = text::join({text::CRLF,
                                   "These files are not ones it put there, and the installer has "
                                   "left them as they are:",
                                   ListOf(others)});
            }
            Tell(earlier + undone + left, ProductTitle, ui::BoxIcon::Information);
            return;
        }
        case Recovery::Unreadable:
            ReportError(
                sys::errPathFileAccess,
                text::join({"An earlier installation into '", folder,
                            "' did not finish, and the installer cannot undo it: the file '",
                            r.unreadable, "' cannot be read: ", r.why, ".", text::CRLF,
                            "Nothing has been changed: the game folder is as that installation "
                            "left it.",
                            text::CRLF, SetAsideText(folder)}));
        case Recovery::Untrusted:
            ReportError(
                sys::errPathFileAccess,
                text::join({"An earlier installation into '", folder,
                            "' did not finish, and the installer does not trust what it left: ",
                            r.why, ".", text::CRLF,
                            "Nothing has been changed, so that nothing outside the game folder "
                            "is touched: the game folder is as that installation left it.",
                            text::CRLF, SetAsideText(folder)}));
        case Recovery::NotUndone:
            ReportError(
                sys::errPathFileAccess,
                text::join({earlier, ", and these of its files could not be put back:",
                            ListOf(r.failed), text::CRLF, "Nothing else has been changed. ",
                            CloseProgramsText(L"these files"), ": it puts them back first."}));
        case Recovery::NotCleared:
            ReportError(
                sys::errPathFileAccess,
                text::join({"The installer cannot remove the work folder '", WorkFolderOf(folder),
                            "' of an earlier installation: ", Sentence(r.why), text::CRLF,
                            "Nothing else has been changed. ",
                            CloseProgramsText(L"files in that folder"), ": it removes it first."}));
    }
}
