#include "setup/unattended/ListCommand.h"

#include <vector>

#include "common/Arguments.h"
#include "common/FullPath.h"
#include "platform/forms.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"
#include "setup/engine/ChangePlan.h"
#include "setup/engine/FolderListing.h"
#include "setup/engine/InstallRecord.h"

ExitCode ListGameFolder(const std::wstring& folder,
                        const std::function<void(const std::wstring&, bool error)>& line) {
    if (!sys::folderExists(folder)) {
        line(text::join({"The game folder '", folder,
                         "' is not there. Check where the game is, and name its folder: setup.exe "
                         "list \"<game folder>\""}),
             true);
        return ExitBadCommandLine;
    }
    if (sys::Status st =
            NoRunUnfinished(folder, text::wide("nothing is listed until it is over. Wait for it "
                                               "to end; if none runs, the next installation or "
                                               "take-back into the folder undoes it first."));
        !st.ok()) {
        line(st.description(), true);
        return ExitErrorReport;
    }
    InstallRecord record;
    std::wstring why;
    if (ReadRecord(folder, record, why) == RecordState::Damaged) {
        line(text::join({DamagedRecordText(folder, why),
                         " Nothing has been changed; the installer can neither list the add-ons it "
                         "records nor take them back. To install into the folder again, ",
                         SetRecordAsideText(folder)}),
             true);
        return ExitRecordDamaged;
    }
    if (record.packages.empty()) {
        line(text::join({"No add-on that the installer installed is recorded in '", folder, "'."}),
             true);
        return ExitNoRecord;
    }
    Expected current;
    sys::Status st = HashRecordedFiles(folder, record, current);
    if (!st.ok()) {
        line(st.description(), true);
        return ExitErrorReport;
    }
    for (const std::wstring& text : ListingLines(folder, record, current)) line(text, false);
    return ExitFinished;
}

void ListCommand(const std::wstring& commandLine) {
    const std::vector<std::wstring> words = SplitArguments(commandLine);
    std::wstring folder;
    if (words.size() == 2) {
        folder = FullPath(words[1]);
    } else if (words.size() == 1) {
        // The record folder's own program lists the game folder around it.
        const std::wstring here = sys::exeFolder();
        const size_t slash = here.find_last_of(L'\\');
        if (slash != std::wstring::npos &&
            names::same(RecordFolderOf(here.substr(0, slash)), here)) {
            folder = slash == 2 ? here.substr(0, 3) : here.substr(0, slash);  // a drive's root
        }
    }
    if (folder.empty()) {
        sys::consoleLine(
            text::wide("Name the game folder to list: setup.exe list \"<game folder>\""), true);
        ui::endProgram(ExitBadCommandLine);
    }
    ui::endProgram(ListGameFolder(
        folder, [](const std::wstring& text, bool error) { sys::consoleLine(text, error); }));
}
