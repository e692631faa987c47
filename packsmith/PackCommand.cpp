#include "packsmith/PackCommand.h"

#include "common/FullPath.h"
#include "common/MessageBoxes.h"
#include "packsmith/IDK.h"
#include "packsmith/OneFile.h"
#include "platform/forms.h"
#include "platform/program.h"
#include "platform/system.h"
#include "platform/text.h"

bool IsPackCommand(const std::vector<std::wstring>& arguments) {
    return !arguments.empty() && text::lower(arguments[0]) == L"pack";
}

namespace {

[[noreturn]] void Fail(std::wstring why) {
    // CR and LF each become a space, so a CRLF in the reason leaves two.
    for (wchar_t& c : why) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    sys::consoleLine(why, true);
    ui::endProgram(ExitErrorReport);
}

}  // namespace

void PackCommand(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 2 || arguments.size() > 3 || arguments[1].empty()) {
        Fail(
            L"Name the package folder to pack: packsmith.exe pack \"<package folder>\" "
            L"[\"<out.exe>\"]");
    }
    std::wstring folder = FullPath(arguments[1]);
    if (folder.back() == L'\\') {
        Fail(text::join({"The package folder '", folder,
                         "' is a drive's root; a package lies in a folder of its own."}));
    }
    std::wstring output = arguments.size() == 3 ? FullPath(arguments[2]) : OneFilePath(folder);
    sys::Status packed =
        WriteOneFilePackage(folder, BuilderFolder() + L"\\Redist\\setup.exe", output);
    if (!packed.ok()) {
        Fail(Sentence(packed.description()) +
             L" The one-file package has not been made: mend what this names and pack again.");
    }
    sys::consoleLine(text::join({"The one-file package '", output, "' is complete."}), false);
    ui::endProgram(ExitFinished);
}
