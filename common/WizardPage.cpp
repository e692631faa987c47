#include "common/WizardPage.h"

#include <stdexcept>

namespace {

using ui::MouseShape;

constexpr const wchar_t* Std = nullptr;  // the button's standard caption
constexpr const wchar_t* Quillet = L"Quillet 2.0";
constexpr const wchar_t* Help = L"Quillet 2.0 Help";

// Every page of both programs: banner, caption, and the state of Cancel, Back and
// Next when the page is created (pages change them later where they say so).
const PageSpec pages[] = {
    // program, page, banner, caption,
    //   cancel: caption, enabled, visible;  back: ...;  next: ..., default
    //   close box, program icon, mouse pointer
    {"setup", "frmAR0", L"Loading Engine...", Quillet,  //
     Std, true, true, Std, false, true, Std, false, true, false, false, false,
     MouseShape::ArrowHourglass},
    {"setup", "frmAR1", L"Welcome to the Quillet Wizard", Quillet,  //
     Std, true, true, Std, true, true, Std, true, true, true, false, true, MouseShape::Default},
    {"setup", "frmARDetails", L"AR File Details", Quillet,  //
     Std, false, false, Std, false, false, L"&OK", true, true, true, true, true,
     MouseShape::Default},
    {"setup", "frmAR2", L"Visit Author's web site?", Quillet,  //
     Std, true, true, Std, true, true, Std, true, true, true, false, true, MouseShape::Default},
    {"setup", "frmAR3", L"Where do you want to install?", Quillet,  //
     Std, true, true, Std, true, true, Std, true, true, true, false, true, MouseShape::Default},
    {"setup", "frmAR4", L"Ready to Install", Quillet,  //
     Std, true, true, Std, true, true, L"&Install", true, true, true, false, true,
     MouseShape::Default},
    {"setup", "frmAR5a", L"Performing Requested Operations", Quillet,  //
     Std, false, true, Std, false, true, Std, false, true, false, false, true,
     MouseShape::Hourglass},
    {"setup", "frmAR6", L"Install Completed", Quillet,  //
     Std, false, true, Std, false, true, L"&Finish", true, true, true, true, true,
     MouseShape::Default},
    {"setup", "frmARSwitches", L"Supported Command Line Switches", Help,  //
     Std, false, false, L"&About", true, true, L"&OK", true, true, true, false, false,
     MouseShape::Default},
    {"setup", "frmARBAT", L"Passing Switches (for a compiled package)", Help,  //
     Std, false, false, L"&About", true, true, L"&OK", true, true, true, false, false,
     MouseShape::Default},
    // The builder's pages: no default button, no icon of their own.
    {"packsmith", "frmARNew0", L"Create Package Folder", Quillet,  //
     Std, true, true, Std, false, true, Std, true, true, false, false, false, MouseShape::Default},
    {"packsmith", "frmARNew1", L"AR Package Details", Quillet,  //
     Std, true, true, Std, false, true, Std, true, true, false, false, false, MouseShape::Default},
    {"packsmith", "frmARReadmeLocation", L"Locate Readme File", Quillet,  //
     Std, true, true, Std, false, true, L"&Open", true, true, false, false, false,
     MouseShape::Default},
    {"packsmith", "frmARNew2", L"Configure Quillet User Interface", Quillet,  //
     Std, true, true, Std, false, true, Std, true, true, false, false, false, MouseShape::Default},
    {"packsmith", "frmARNew3", L"Add .AR File(s)", Quillet,  //
     Std, true, true, Std, false, true, L"&Create Setup", true, true, false, false, false,
     MouseShape::Default},
    {"packsmith", "frmARAddARFiles", L"Add .AR File(s)", Quillet,  //
     Std, true, true, L"&Help", true, true, L"&Add", true, true, false, false, false,
     MouseShape::Default},
    {"packsmith", "frmARCreate", L"Creating Package", Quillet,  //
     Std, false, true, Std, false, true, Std, false, true, false, false, false,
     MouseShape::Default},
    {"packsmith", "frmARDone", L"Creation Complete", Quillet,  //
     Std, false, true, Std, false, true, L"&Finish", true, true, false, false, false,
     MouseShape::Default},
};

void applyButton(ui::Button& b, const wchar_t* caption, bool enabled, bool visible) {
    if (caption) b.setCaption(caption);
    b.setEnabled(enabled);
    b.setVisible(visible);
}

}  // namespace

const PageSpec& pageSpec(const std::string& page) {
    for (const PageSpec& p : pages) {
        if (page == p.page) return p;
    }
    throw std::out_of_range("no wizard page named " + page);
}

WizardPage::WizardPage(const std::string& pageName)
    : ui::Form(pageName, pageSpec(pageName).caption, Width, Height),
      Picture1(*this, "Picture1", {0, 0, 6795, 855}, ui::SysColor::WindowBackground),
      lblBanner(*this, "lblBanner", {360, 300, 6000, 330}, pageSpec(pageName).banner),
      fraTopBorder(*this, "fraTopBorder", {60, 840, 6735, 75}),
      fraBottomBorder(*this, "fraBottomBorder", {60, 4320, 6615, 75}),
      cmdCancel(*this, "cmdCancel", {120, 4440, 1215, 375}, L"&Cancel"),
      cmdBack(*this, "cmdBack", {4260, 4440, 1215, 375}, L"<< &Back"),
      cmdNext(*this, "cmdNext", {5520, 4440, 1215, 375}, L"&Next >>") {
    const PageSpec& spec = pageSpec(pageName);
    lblBanner.setContainer(&Picture1);
    lblBanner.font = ui::FontRole::Banner;
    lblBanner.wordWrap = false;
    lblBanner.autoSize = true;
    lblBanner.transparent = true;

    applyButton(cmdCancel, spec.cancelCaption, spec.cancelEnabled, spec.cancelVisible);
    applyButton(cmdBack, spec.backCaption, spec.backEnabled, spec.backVisible);
    applyButton(cmdNext, spec.nextCaption, spec.nextEnabled, spec.nextVisible);
    cancelButton = &cmdCancel;
    defaultButton = spec.nextIsDefault ? &cmdNext : nullptr;
    closeBox = spec.closeBox;
    programIcon = spec.programIcon;
    setMousePointer(spec.mouse);
}
