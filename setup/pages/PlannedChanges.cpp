#include "setup/pages/PlannedChanges.h"

#include "setup/engine/ChangePlan.h"
#include "setup/pages/InstallFiles.h"
#include "setup/pages/Utility.h"

sys::Status InstallationChanges(std::vector<std::wstring>& lines) {
    const std::wstring& folder = State.DestinationFolder;
    sys::Status st = NoRunUnfinished(
        folder,
        text::wide("the installation finishes or undoes it first, so what it will change can be "
                   "said only after that."));
    if (!st.ok()) return st;
    const RecordedPackage package{State.PackageName,    State.Author, State.GameType, L"", {},
                                  State.PackageVersion, State.WWW};
    std::vector<InstallTransaction::Entry> entries;
    // The demo package copies nothing.
    if (!IsDemoPackage() && State.TotalFiles > 0) entries = ReadCheckedEntries(State.TotalFiles);
    ChangePlan plan;
    st = PlanChangesOf(folder, package, entries, plan, InstallWorkers);
    if (st.ok()) lines = ChangeText(plan);
    return st;
}

std::vector<std::wstring> TakeBackChangeLines() {
    std::vector<std::wstring> lines;
    for (const TakeBackPlan& plan : State.TakeBackPlans) {
        const int recorded = State.Record.find(plan.packageName);
        const std::wstring version =
            recorded < 0 ? L"" : State.Record.packages[static_cast<size_t>(recorded)].version;
        for (std::wstring& line :
             ChangeText(TakeBackChanges(State.TakeBackFolder, plan, version))) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}
