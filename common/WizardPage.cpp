#include "common/WizardPage.h"

#include "common/MessageBoxes.h"
#include "platform/text.h"

namespace {

using ui::MouseShape;

constexpr const wchar_t* Help = L"Quillet 2.0 Help";

// Every page of both programs: banner, caption, and the state of Cancel, Back and
// Next when the page is created (pages change them later where they say so). A
// button is enabled and visible with its standard caption unless its row says
// otherwise.
constexpr ButtonSpec Disabled = {.enabled = false};
// The caption stays null, so a hidden button still carries its standard one.
constexpr ButtonSpec Absent = {.enabled = false, .visible = false};

const PageSpec pages[] = {
    {.page = "frmAR0",
     .banner = L"Loading Engine...",
     .back = Disabled,
     .next = Disabled,
     .mouse = MouseShape::ArrowHourglass},
    {.page = "frmAR1",
     .banner = L"Welcome to the Quillet Wizard",
     .nextIsDefault = true,
     .programIcon = true},
    {.page = "frmARDetails",
     .banner = L"AR File Details",
     .cancel = Absent,
     .back = Absent,
     .next = {.caption = L"&OK"},
     .nextIsDefault = true,
     .closeBox = true,
     .programIcon = true},
    {.page = "frmAR2",
     .banner = L"Visit Author's web site?",
     .nextIsDefault = true,
     .programIcon = true},
    {.page = "frmAR3",
     .banner = L"Where do you want to install?",
     .nextIsDefault = true,
     .programIcon = true},
    {.page = "frmAR4",
     .banner = L"Ready to Install",
     .next = {.caption = L"&Install"},
     .nextIsDefault = true,
     .programIcon = true},
    // What the installation or take-back of the review page will change.
    {.page = "frmARChanges",
     .banner = L"What Will Change",
     .cancel = Absent,
     .back = Absent,
     .next = {.caption = L"&OK"},
     .nextIsDefault = true,
     .closeBox = true,
     .programIcon = true},
    {.page = "frmAR5a",
     .banner = L"Performing Requested Operations",
     .cancel = Disabled,
     .back = Disabled,
     .next = Disabled,
     .programIcon = true,
     .mouse = MouseShape::Hourglass},
    {.page = "frmAR6",
     .banner = L"Install Completed",
     .cancel = Disabled,
     .back = Disabled,
     .next = {.caption = L"&Finish"},
     .nextIsDefault = true,
     .closeBox = true,
     .programIcon = true},
    // The take-back (`remove`), on the same frame as the installation.
    {.page = "frmARTake1",
     .banner = L"Which game folder?",
     .back = Disabled,
     .nextIsDefault = true,
     .programIcon = true},
    {.page = "frmARTake2",
     .banner = L"Which add-on do you want to take back?",
     .next = Disabled,
     .nextIsDefault = true,
     .programIcon = true},
    {.page = "frmARTake3",
     .banner = L"Ready to Take Back",
     .next = {.caption = L"&Take Back"},
     .nextIsDefault = true,
     .programIcon = true},
    {.page = "frmARTake4",
     .banner = L"Take Back Completed",
     .cancel = Disabled,
     .back = Disabled,
     .next = {.caption = L"&Finish"},
     .nextIsDefault = true,
     .closeBox = true,
     .programIcon = true},
    // The game folders found, of which the destination page or the take-back's
    // folder page opens the one the player picks.
    {.page = "frmARFolders",
     .banner = L"Game Folders Found",
     .back = Absent,
     .next = {.caption = L"&OK"},
     .nextIsDefault = true,
     .closeBox = true,
     .programIcon = true},
    {.page = "frmARSwitches",
     .banner = L"Supported Command Line Switches",
     .caption = Help,
     .cancel = Absent,
     .back = {.caption = L"&About"},
     .next = {.caption = L"&OK"},
     .nextIsDefault = true},
    {.page = "frmARBAT",
     .banner = L"Passing Switches (for a compiled package)",
     .caption = Help,
     .cancel = Absent,
     .back = {.caption = L"&About"},
     .next = {.caption = L"&OK"},
     .nextIsDefault = true},
    // The builder's pages: no default button, no icon of their own.
    {.page = "frmARNew0", .banner = L"Create Package Folder", .back = Disabled},
    {.page = "frmARNew1", .banner = L"AR Package Details", .back = Disabled},
    {.page = "frmARReadmeLocation",
     .banner = L"Locate Readme File",
     .back = Disabled,
     .next = {.caption = L"&Open"}},
    {.page = "frmARNew2", .banner = L"Configure Quillet User Interface", .back = Disabled},
    {.page = "frmARNew3",
     .banner = L"Add .AR File(s)",
     .back = Disabled,
     .next = {.caption = L"&Create Setup"}},
    {.page = "frmARAddARFiles",
     .banner = L"Add .AR File(s)",
     .back = {.caption = L"&Help"},
     .next = {.caption = L"&Add"}},
    {.page = "frmARCreate",
     .banner = L"Creating Package",
     .cancel = Disabled,
     .back = Disabled,
     .next = Disabled},
    {.page = "frmARDone",
     .banner = L"Creation Complete",
     .cancel = Disabled,
     .back = Disabled,
     .next = {.caption = L"&Finish"}},
};

void applyButton(ui::Button& b, const ButtonSpec& spec) {
    // Null keeps the caption the constructor gave; an empty text is not null and would replace it.
    if (spec.caption) b.setCaption(spec.caption);
    b.setEnabled(spec.enabled);
    b.setVisible(spec.visible);
}

}  // namespace

const PageSpec& pageSpec(std::string_view page) {
    for (const PageSpec& p : pages) {
        if (page == p.page) return p;
    }
    throw ui::Error(text::join({"no wizard page named ", page}));
}

WizardPage::WizardPage(std::string_view pageName)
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

    applyButton(cmdCancel, spec.cancel);
    applyButton(cmdBack, spec.back);
    applyButton(cmdNext, spec.next);
    cancelButton = &cmdCancel;
    // Tab goes through the page's own controls first.
    tabLast = {&cmdBack, &cmdNext, &cmdCancel};
    defaultButton = spec.nextIsDefault ? &cmdNext : nullptr;
    closeBox = spec.closeBox;
    programIcon = spec.programIcon;
    setMousePointer(spec.mouse);
}
