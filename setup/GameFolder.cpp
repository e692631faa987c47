#include "setup/GameFolder.h"

#include "common/ErrorReport.h"
#include "common/MessageBoxes.h"
#include "common/SafePath.h"
#include "platform/forms.h"
#include "platform/text.h"
#include "setup/frmAR5a.h"

std::wstring ListOf(const std::vector<NotRestored>& failed) {
    constexpr size_t Shown = 20;
    std::wstring list;
    for (size_t i = 0; i < failed.size() && i < Shown; ++i) {
        list += text::CRLF + failed[i].target + L" (" + failed[i].why + L")";
    }
    if (failed.size() > Shown) {
        list += std::wstring(text::CRLF) + L"and " +
                text::dec(static_cast<long long>(failed.size() - Shown)) + L" other files";
    }
    return list;
}

// The game folder is held by one installation at a time, from before the recovery
// of an unfinished one to the removal of the work folder; the system lets go of
// the lock when the process ends. While another installation into the folder
// runs, the page says so and tries again at every tick of tmrWait, and Cancel
// asks as on the pages before; then the page is as it was.
void HoldFolder(FrmAR5a& page, sys::FolderLock& lock, const std::wstring& folder) {
    const std::wstring lockFile = folder + L"\\" + LockFileName;
    sys::Status st = lock.take(lockFile);
    if (st.number == sys::errFileAlreadyOpen) {
        page.lblStatus.setCaption(
            L"Waiting for another installation into this folder to finish...");
        page.lblDetails.setCaption(L"Details:" + std::wstring(text::CRLF) + L"Folder: " + folder +
                                   text::CRLF +
                                   L"Another installation into this folder is running. Setup "
                                   L"goes on by itself as soon as it has finished.");
        page.setMousePointer(ui::MouseShape::ArrowHourglass);
        page.cmdCancel.setEnabled(true);
        while (st.number == sys::errFileAlreadyOpen) {
            page.tmrWait.setEnabled(true);
            ui::waitWhile([&page] { return page.tmrWait.enabled(); });
            st = lock.take(lockFile);
        }
        page.cmdCancel.setEnabled(false);
        page.setMousePointer(ui::MouseShape::Hourglass);
        page.lblStatus.setCaption(L"Preparing to install...");
        page.lblDetails.setCaption(L"");
    }
    if (st.ok()) return;
    if (!sys::folderExists(folder)) {
        ReportError(sys::errPathNotFound, L"The game folder '" + folder + L"' has gone" +
                                              text::CRLF + L"Nothing has been installed.");
    }
    ReportError(st.number, L"Setup cannot write to the game folder '" + folder + L"': " +
                               (st.cause.empty() ? st.description : st.cause) + text::CRLF +
                               L"The installation has stopped before its first change. The "
                               L"game folder is as it was before.");
}

// An installation or a take-back in this folder that did not finish (killed, or
// the power failed) is undone before the new one begins, and the user is told
// whose it was.
void UndoUnfinishedInstallation(const std::wstring& folder) {
    Recovery r = RecoverFolder(folder);
    const std::wstring earlier =
        (r.takeBack ? L"An earlier take-back of '" + r.packageName + L"' from '"
                    : L"An earlier installation of '" + r.packageName + L"' into '") +
        folder + L"' did not finish";
    const std::wstring undone =
        r.takeBack ? L". Setup has undone it: the files of '" + r.packageName +
                         L"' are back in place, and it is still recorded."
                   : L". Setup has undone it: the files it replaced are back and the files it "
                     L"added are removed.";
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
                left = text::CRLF +
                       std::wstring(
                           L"These files are not ones it put there, and "
                           L"Setup has left them as they are:") +
                       ListOf(others);
            }
            Tell(earlier + undone + left, ProductTitle, ui::BoxIcon::Information);
            return;
        }
        case Recovery::Unreadable:
            ReportError(sys::errPathFileAccess,
                        L"An earlier installation into '" + folder +
                            L"' did not finish, and its journal '" + JournalPathOf(folder) +
                            L"' cannot be read: " + r.why +
                            L". Nothing has been installed; the game folder is unchanged.");
        case Recovery::Untrusted:
            ReportError(sys::errPathFileAccess,
                        L"An earlier installation into '" + folder +
                            L"' did not finish, and Setup does not trust what it left: " + r.why +
                            L". Nothing has been installed; the game folder is unchanged.");
        case Recovery::NotUndone:
            ReportError(sys::errPathFileAccess,
                        earlier + L", and these of its files could not be put back:" +
                            ListOf(r.failed) + text::CRLF + L"Nothing has been installed.");
        case Recovery::NotCleared:
            ReportError(sys::errPathFileAccess, L"Setup cannot remove the work folder '" +
                                                    WorkFolderOf(folder) +
                                                    L"' of an earlier installation: " + r.why +
                                                    text::CRLF + L"Nothing has been installed.");
    }
}
