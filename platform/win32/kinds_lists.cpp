// The kinds that list things to choose from: list boxes, the file list, the
// folder list (an owner-drawn list box with a folder glyph before each name)
// and the drive list (a drop-down combo box).
#include "platform/win32/kinds.h"

#include <oleacc.h>

#include <algorithm>

#include "platform/text.h"
#include "platform/win32/dpi.h"

namespace win32 {

using ui::Prop;

namespace {

// Replaces all the rows, in the order given. The styles used in this file do not sort, so a row's
// index in the window is also its index in the model's list, which the selection code relies on.
// Emptying the list drops the selection too, so callers set it again afterwards.
void fillList(HWND hwnd, const std::vector<std::wstring>& items, bool combo) {
    SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
    // List boxes and combo boxes use different message numbers for the same operations, hence the
    // flag.
    SendMessageW(hwnd, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items) {
        SendMessageW(hwnd, combo ? CB_ADDSTRING : LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
    // Turning redrawing on again does not repaint what changed meanwhile, so the window is
    // invalidated explicitly.
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Gives LB_ERR, which is -1, when no row is selected; callers hand that on to the model unchanged.
int selectedItem(const ControlPeer& cp) {
    return static_cast<int>(SendMessageW(cp.hwnd, LB_GETCURSEL, 0, 0));
}

// A base for every list: refreshed from its items, taking the focus when the
// form opens, and named by its label.
class ListKind : public ControlKind {
public:
    void refreshAll(ControlPeer& cp) const override { refresh(cp, Prop::Items); }
    bool takesFirstFocus(const ui::Control&, bool) const override { return true; }
    long role() const override { return ROLE_SYSTEM_LIST; }
    bool namedByLabel() const override { return true; }
};

// A list box of names, as the list box and the file list are.
template <class List>
class NamesKind : public ListKind {
public:
    WindowSpec spec(const ui::Control&) const override {
        // Without LBS_NOTIFY the list box would not report selection changes or double clicks, and
        // command would have nothing to act on. LBS_NOINTEGRALHEIGHT keeps the height asked for
        // instead of trimming it to whole rows.
        return {L"LISTBOX", TabStop | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                WS_EX_CLIENTEDGE, L""};
    }
    void refresh(ControlPeer& cp, Prop p) const override {
        auto& l = static_cast<List&>(*cp.control);
        if (p == Prop::Items) fillList(cp.hwnd, l.items(), false);
        // An index of -1 clears the selection. Setting it by message sends no LBN_SELCHANGE, so
        // this does not come back through command.
        SendMessageW(cp.hwnd, LB_SETCURSEL, static_cast<WPARAM>(l.listIndex()), 0);
    }
    void command(ControlPeer& cp, UINT code) const override {
        auto& l = static_cast<List&>(*cp.control);
        // Copied first, since the model's handlers may leave the form gone and cp invalid.
        unsigned long long serial = cp.form->serial;
        if (code == LBN_SELCHANGE) {
            l.userSelect(selectedItem(cp));
        } else if (code == LBN_DBLCLK) {
            l.userDoubleClick(selectedItem(cp));
        } else {
            return;
        }
        // Shows the selection the model settled on, which need not be the row the user chose.
        if (stillThere(serial)) win32::refresh(cp, Prop::Selection);
    }
};

// The row must hold both the text with 2 pixels to spare and the folder glyph. Where scaled(16,
// dpi) is 16, a font 13 high gives max(15, 16) = 16, and one 16 high gives max(18, 16) = 18. The
// font has to be selected before it is measured.
int dirItemHeight(UINT dpi) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, fontFor(FontKind::Dialog, dpi));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::max<int>(tm.tmHeight + 2, scaled(16, dpi));
}

void drawFolderGlyph(HDC dc, RECT box, UINT dpi) {
    auto s = [&](int v) { return scaled(v, dpi); };
    // Centres a glyph 11 units high. In a row 18 pixels high with s(11) equal to 11, y is top + 7
    // / 2, that is top + 3.
    int x = box.left, y = box.top + (box.bottom - box.top - s(11)) / 2;
    HBRUSH fill = CreateSolidBrush(RGB(240, 200, 90));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(140, 100, 20));
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    POINT outline[] = {{x, y + s(2)},  {x + s(5), y + s(2)},   {x + s(6), y},
                       {x + s(12), y}, {x + s(12), y + s(11)}, {x, y + s(11)}};
    Polygon(dc, outline, 6);
    // The old pen and brush go back first, because GDI objects must not be deleted while selected
    // into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(fill);
}

class DirListKind : public ListKind {
public:
    WindowSpec spec(const ui::Control&) const override {
        // LBS_HASSTRINGS makes the owner-drawn list box keep its own copies of the names. Without
        // it LB_ADDSTRING would store just the pointers, and those in refresh die with its local
        // vector.
        return {L"LISTBOX",
                TabStop | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED |
                    LBS_HASSTRINGS,
                WS_EX_CLIENTEDGE, L""};
    }
    void refresh(ControlPeer& cp, Prop p) const override {
        auto& d = static_cast<ui::DirList&>(*cp.control);
        if (p == Prop::Items) {
            std::vector<std::wstring> names;
            for (const auto& e : d.entries()) names.push_back(e.name);
            fillList(cp.hwnd, names, false);
        }
        SendMessageW(cp.hwnd, LB_SETCURSEL, static_cast<WPARAM>(d.listIndex()), 0);
    }
    void rescale(ControlPeer& cp) const override {
        // A fixed-height list box asks for its row height only when it is created, so a change of
        // scale has to set it by message.
        SendMessageW(cp.hwnd, LB_SETITEMHEIGHT, 0, dirItemHeight(cp.form->dpi));
    }
    void command(ControlPeer& cp, UINT code) const override {
        if (code == LBN_SELCHANGE) {
            static_cast<ui::DirList&>(*cp.control).userSelect(selectedItem(cp));
        } else if (code == LBN_DBLCLK) {
            openFolder(cp);
        }
    }
    bool measure(const ControlPeer& cp, MEASUREITEMSTRUCT& m) const override {
        m.itemHeight = static_cast<UINT>(dirItemHeight(cp.form->dpi));
        return true;
    }
    void draw(const ControlPeer& cp, const DRAWITEMSTRUCT& d) const override {
        auto& list = static_cast<const ui::DirList&>(*cp.control);
        // Windows passes -1 when the list is empty. The second test keeps a row that the model no
        // longer has from reading past the entries.
        if (d.itemID == static_cast<UINT>(-1) || d.itemID >= list.entries().size()) return;
        const auto& entry = list.entries()[d.itemID];
        UINT dpi = cp.form->dpi;
        bool selected = d.itemState & ODS_SELECTED;
        FillRect(d.hDC, &d.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        RECT glyph = d.rcItem;
        // Each level of depth indents by 10 units after a margin of 2. At depth 3 the glyph starts
        // 32 units in and the name 16 further, at 48, which leaves 4 units after the glyph's width
        // of 12.
        glyph.left += scaled(2 + 10 * entry.depth, dpi);
        drawFolderGlyph(d.hDC, glyph, dpi);
        RECT words = d.rcItem;
        words.left = glyph.left + scaled(16, dpi);
        SetBkMode(d.hDC, TRANSPARENT);
        SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextW(d.hDC, entry.name.c_str(), static_cast<int>(entry.name.size()), &words,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
    }
    // On a form without a default button Enter opens the highlighted folder.
    EnterKey enter(ControlPeer& cp) const override {
        if (cp.form->form->defaultButton) return EnterKey::Form;
        // The form may be gone after this call, so only a constant is returned.
        openFolder(cp);
        return EnterKey::Handled;
    }

private:
    // The user opens the highlighted folder.
    static void openFolder(ControlPeer& cp) {
        unsigned long long serial = cp.form->serial;
        sys::Status st = static_cast<ui::DirList&>(*cp.control).userOpen(selectedItem(cp));
        // The model has told the user why the folder did not open.
        if (!st.ok() && stillThere(serial)) win32::refresh(cp, Prop::Selection);
    }
};

// Matches the first two characters of each label against the drive, ignoring case: for drive "c:",
// the labels "A:" and "C: data" give 1. With no match the result is -1, which leaves the combo box
// without a selection.
int driveIndexOf(const ui::DriveList& d) {
    const auto& labels = d.labels();
    for (size_t i = 0; i < labels.size(); ++i) {
        if (text::lower(labels[i].substr(0, 2)) == text::lower(d.drive())) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

class DriveListKind : public ListKind {
public:
    WindowSpec spec(const ui::Control&) const override {
        return {L"COMBOBOX", TabStop | WS_VSCROLL | CBS_DROPDOWNLIST, 0, L""};
    }
    void refresh(ControlPeer& cp, Prop p) const override {
        auto& d = static_cast<ui::DriveList&>(*cp.control);
        if (p == Prop::Items) fillList(cp.hwnd, d.labels(), true);
        SendMessageW(cp.hwnd, CB_SETCURSEL, static_cast<WPARAM>(driveIndexOf(d)), 0);
    }
    // A combo box's window height includes its dropped-down list.
    void adjustPlace(const ControlPeer& cp, RECT& out) const override {
        out.bottom += px(1800, cp.form->dpi);
    }
    void command(ControlPeer& cp, UINT code) const override {
        if (code != CBN_SELCHANGE) return;
        auto& d = static_cast<ui::DriveList&>(*cp.control);
        unsigned long long serial = cp.form->serial;
        int i = static_cast<int>(SendMessageW(cp.hwnd, CB_GETCURSEL, 0, 0));
        if (i >= 0 && i < static_cast<int>(d.labels().size())) {
            d.userPick(d.labels()[static_cast<size_t>(i)].substr(0, 2));
        }
        if (stillThere(serial)) win32::refresh(cp, Prop::Selection);
    }
    long role() const override { return ROLE_SYSTEM_COMBOBOX; }
    // The open drop-down takes its own Enter and Esc.
    bool keepsKeys(const ControlPeer& cp) const override {
        return SendMessageW(cp.hwnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
    }
};

const NamesKind<ui::ListBox> listBox;
const NamesKind<ui::FileList> fileList;
const DirListKind dirList;
const DriveListKind driveList;

}  // namespace

// The classes and objects above are local to this file; other files reach them only through these
// references, declared in kinds.h.
const ControlKind& listBoxKind = listBox;
const ControlKind& fileListKind = fileList;
const ControlKind& dirListKind = dirList;
const ControlKind& driveListKind = driveList;

}  // namespace win32
