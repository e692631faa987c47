#include "packsmith/frmARNew0.h"

#include "common/Descriptor.h"
#include "common/INIFuncs.h"
#include "packsmith/IDK.h"
#include "packsmith/frmARNew1.h"
#include "platform/names.h"
#include "platform/system.h"
#include "platform/text.h"

ui::FormSlot<FrmARNew0> frmARNew0;

namespace {

// Why no folder can be made at `folder`, before the disk is asked; "" when it
// can be tried.
std::wstring folderProblem(const std::wstring& folder) {
    bool absolute = (folder.size() >= 3 && folder[1] == L':' && folder[2] == L'\\') ||
                    folder.rfind(L"\\\\", 0) == 0;
    if (!absolute)
        return text::wide("The package folder must be a full path, such as C:\\Packages\\Cabs.");
    std::wstring name = folder.substr(folder.rfind(L'\\') + 1);
    if (name.empty())
        return text::wide("A drive's root cannot be the package folder: add a folder to it.");
    for (wchar_t c : name) {
        if (c < L' ' || std::wstring_view(L"/:*?\"<>|").find(c) != std::wstring_view::npos) {
            return text::wide(
                "A folder name cannot contain any of the characters / : * ? \" < > |.");
        }
    }
    if (names::isDevice(name)) {
        return text::join(
            {"'", name, "' is reserved by Windows for a device and cannot be a folder name."});
    }
    if (name.back() == L'.' || name.back() == L' ') {
        return text::wide("A folder name cannot end with a dot or a blank.");
    }
    std::wstring parent = folder.substr(0, folder.rfind(L'\\'));
    if (parent.size() == 2 && parent[1] == L':') parent += L'\\';
    if (!sys::folderExists(parent)) {
        return text::join({"Its parent folder '", parent,
                           "' does not exist; create that folder first or choose another name."});
    }
    return L"";
}

}  // namespace

FrmARNew0::FrmARNew0() : WizardPage("frmARNew0") {
    onLoad = ui::handler<&FrmARNew0::Form_Load>(this);
    txtPackage.onChange = ui::handler<&FrmARNew0::txtPackage_Change>(this);
    txtProject.onChange = ui::handler<&FrmARNew0::txtProject_Change>(this);
    cmdNext.onClick = ui::handler<&FrmARNew0::cmdNext_Click>(this);
    cmdCancel.onClick = ui::handler<&FrmARNew0::cmdCancel_Click>(this);
}

void FrmARNew0::Form_Load() {
    txtProject.setText(text::join({BuilderFolder(), L"\\New Project Folder"}));
    Builder.PackageFolder = txtProject.text();
    std::wstring name = ReadIniString(InstallIniPath(), desc::Main, desc::Name, L"");
    if (name.empty()) return;
    txtPackage.setText(name);  // runs the folder rule
}

// The folder box follows the name keystroke by keystroke.
void FrmARNew0::txtPackage_Change() {
    txtProject.setText(text::join({BuilderFolder(), "\\", txtPackage.text()}));
    Builder.PackageFolder = txtProject.text();
}

// A folder typed by hand is where the package is built.
void FrmARNew0::txtProject_Change() {
    Builder.PackageFolder = txtProject.text();
}

// The later pages all write into the package folder, so the wizard goes on only
// once that folder exists, and only with a name that install.ini can record.
void FrmARNew0::cmdNext_Click() {
    if (txtPackage.text().empty()) {
        IdkMessage(text::wide("The package needs a name: type it into the Package Name box."),
                   ui::BoxIcon::Warning);
        return;
    }
    if (!FitsDescriptor(L"The package name", txtPackage.text())) return;
    // A folder typed with a closing "\" is that folder.
    std::wstring folder = txtProject.text();
    while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
    std::wstring problem = folderProblem(folder);
    if (problem.empty()) {
        sys::Status made = sys::makeDir(folder);
        if (!made.ok()) problem = made.description();
    }
    if (!problem.empty()) {
        IdkMessage(
            text::join({"The package folder '", folder, "' could not be created.", text::CRLF,
                        Sentence(problem), text::CRLF, "Choose another folder."}),
            ui::BoxIcon::Warning);
        return;
    }
    Builder.PackageFolder = folder;
    WriteIniString(InstallIniPath(), desc::Main, desc::Name, txtPackage.text());
    OpenWindow(*frmARNew1);
    unload();
}

void FrmARNew0::cmdCancel_Click() {
    ConfirmCancel();
}
