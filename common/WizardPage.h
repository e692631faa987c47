// The frame every wizard page of both programs stands on: the white banner with
// its title, the two etched rules and the three buttons, in a fixed-size window.
// The page table gives each page its banner text and its buttons' starting state.
#pragma once

#include <string>
#include <string_view>

#include "common/MessageBoxes.h"
#include "platform/forms.h"

// The state of one of the frame's buttons when the page is created.
struct ButtonSpec {
    const wchar_t* caption = nullptr;  // nullptr: the button's standard caption
    bool enabled = true;
    bool visible = true;
};

// One row of the page table.
struct PageSpec {
    const char* page;  // the form's name, e.g. "frmAR1"
    const wchar_t* banner;
    const wchar_t* caption = ProductTitle;  // window caption
    ButtonSpec cancel = {}, back = {}, next = {};
    bool nextIsDefault = false;  // Enter presses Next
    bool closeBox = false;
    bool programIcon = false;
    ui::MouseShape mouse = ui::MouseShape::Default;
};

// The row of a page; throws ui::Error for a page the table lacks.
const PageSpec& pageSpec(std::string_view page);

class WizardPage : public ui::Form {
public:
    explicit WizardPage(std::string_view pageName);

    ui::PictureBox Picture1;
    ui::Label lblBanner;
    ui::Frame fraTopBorder;
    ui::Frame fraBottomBorder;
    ui::Button cmdCancel;
    ui::Button cmdBack;
    ui::Button cmdNext;

    static constexpr int Width = 6840;  // client area, twips
    static constexpr int Height = 4845;
};
