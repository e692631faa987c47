// The forms layer: windows (forms), their controls and the event loop, as the
// programs' window units use them. A form is a class that owns its controls as
// members, sets their design-time properties in its constructor and assigns their
// handlers. The layer keeps every property in the model below; a backend (Win32
// or headless) mirrors the model on screen or in a test, and turns user actions
// into the same calls a test makes (click(), userType(), ...), so both run the
// same handlers through the same dispatch path. What only a backend needs is in
// platform/backend.h.
//
// Positions and sizes are in twips (1/1440 inch) from the top-left corner of the
// form's client area, or of the container a control sits in.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "platform/text.h"

namespace ui {

class Form;
class Control;
class TextBox;
class Button;

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

enum class Kind {
    Label,
    TextBox,
    Button,
    OptionButton,
    CheckBox,
    Frame,
    PictureBox,
    ListBox,
    DriveList,
    DirList,
    FileList,
    ProgressBar,
    RichTextBox,
    HyperLink,
    UpDown,
    Animation,
};

// What changed on a control or form (the backends' header names them).
enum class Prop;

enum class SysColor { WindowBackground, ButtonFace };
enum class FontRole { Dialog, Banner };
enum class Align { Left, Center };
enum class MouseShape { Default, ArrowHourglass, Hourglass };

// ---------------------------------------------------------------------------
// Controls

class Control {
public:
    Control(Form& form, Kind kind, std::string_view name, Rect rect);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Form& form() const { return form_; }
    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    // A control placed inside a picture box or frame has its rect relative to it.
    Control* container() const { return container_; }
    void setContainer(Control* c) { container_ = c; }
    Rect rect() const { return rect_; }
    Rect rectOnForm() const;  // rect relative to the form's client area

    bool visible() const { return visible_; }
    void setVisible(bool v);
    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Visible and enabled, with every container too: what a user can reach.
    bool reachable() const;

protected:
    void changed(Prop p);

private:
    friend void*& peer(Control& c);
    Form& form_;
    Kind kind_;
    std::string name_;
    Control* container_ = nullptr;
    Rect rect_;
    bool visible_ = true;
    bool enabled_ = true;
    void* peer_ = nullptr;  // the backend's object behind the control, if any
};

class Label : public Control {
public:
    Label(Form& f, std::string_view name, Rect r, text::Part caption = std::wstring_view());
    const std::wstring& caption() const { return caption_; }
    void setCaption(std::wstring c);

    // Design-time look.
    bool wordWrap = true;      // wraps inside its width; false: one line
    bool autoSize = false;     // banner: fits its width to the text;
                               // with wordWrap: grows downward to fit
    bool transparent = false;  // shows the container's background
    FontRole font = FontRole::Dialog;
    Align align = Align::Left;
    // The "&" of the caption marks the access key of the control that follows
    // the label on its form: the key moves the focus there. Otherwise "&" is
    // shown as it is.
    bool accessKey = false;

private:
    std::wstring caption_;
};

// A label whose caption's "&" marks the access key of the control after it.
class KeyLabel : public Label {
public:
    KeyLabel(Form& f, std::string_view name, Rect r, text::Part caption);
};

// A label that is never shown. A list, box or bar without a label of its own
// on the page has one of these just before it, so that a screen reader names
// it (the label before a control names it, shown or not).
class HiddenLabel : public Label {
public:
    // `at`: the place of the control it names (its size is none).
    HiddenLabel(Form& f, std::string_view name, Rect at, text::Part caption);
};

class TextBox : public Control {
public:
    TextBox(Form& f, std::string_view name, Rect r);
    const std::wstring& text() const { return text_; }
    // Sets the text and, if it differs, runs onChange (also for the program's
    // own changes, as the pages rely on).
    void setText(std::wstring t);
    // A user's typing: replaces the whole text, as the backend reports it.
    void userType(std::wstring t);
    // A user's click into the box.
    void userClick();

    bool multiLine = false;
    bool vScroll = false;
    bool readOnly = false;  // the user can scroll, select and copy, not edit
    int maxLength = 0;      // characters the user may type; 0 = no limit

    std::function<void()> onChange;
    std::function<void()> onClick;

private:
    std::wstring text_;
};

class Button : public Control {
public:
    Button(Form& f, std::string_view name, Rect r, text::Part caption);
    const std::wstring& caption() const { return caption_; }
    void setCaption(std::wstring c);
    // The user clicks the button (mouse, Space, an accessibility client).
    // A button the user cannot reach (hidden or disabled) is not pressed: false.
    bool click();
    // The button's role key (Enter for the default button, Esc for the cancel
    // button) presses it when it is enabled, even where it is hidden.
    bool press();

    std::function<void()> onClick;

private:
    std::wstring caption_;
};

// A hyperlink label: shows its caption underlined and opens its address in the
// browser when clicked, but only a web address (see isWebAddress).
class HyperLink : public Control {
public:
    HyperLink(Form& f, std::string_view name, Rect r, text::Part caption);
    const std::wstring& caption() const { return caption_; }
    const std::wstring& address() const { return address_; }
    void setAddress(std::wstring a) { address_ = std::move(a); }
    // Opens the address when it is a web address; false when nothing opened.
    bool click();
    Align align = Align::Left;

private:
    std::wstring caption_;
    std::wstring address_;
};

// http://..., https://... and a bare www.example.org (opened as http) are web
// addresses; anything else (a path, a program, another scheme, "") is not.
bool isWebAddress(const std::wstring& address);
std::wstring webUrlOf(const std::wstring& address);  // adds "http://" where needed

// One option button of a group. Buttons of one group share a container (frame)
// or an OptionGroup; checking one unchecks the others.
class OptionGroup;
class OptionButton : public Control {
public:
    OptionButton(Form& f, std::string_view name, Rect r, text::Part caption, OptionGroup& group,
                 int index);
    const std::wstring& caption() const { return caption_; }
    bool value() const { return value_; }
    void setValue(bool v);
    int index() const { return index_; }
    const OptionGroup& group() const { return group_; }
    bool click();  // the user selects it: checks it, then runs the group's onClick

private:
    friend class OptionGroup;
    std::wstring caption_;
    OptionGroup& group_;
    int index_;
    bool value_ = false;
};

// An option-button array ("optMMV(0)", "optMMV(1)"), indexed from 0.
class OptionGroup {
public:
    OptionButton& operator[](int i) { return *buttons_.at(static_cast<size_t>(i)); }
    int size() const { return static_cast<int>(buttons_.size()); }
    int selected() const;  // -1 when none
    std::function<void(int index)> onClick;

private:
    friend class OptionButton;
    std::vector<OptionButton*> buttons_;
};

class CheckBox : public Control {
public:
    CheckBox(Form& f, std::string_view name, Rect r, text::Part caption);
    const std::wstring& caption() const { return caption_; }
    void setCaption(std::wstring c);
    bool value() const { return value_; }
    void setValue(bool v);
    bool click();  // the user toggles it
    std::function<void()> onClick;

private:
    std::wstring caption_;
    bool value_ = false;
};

// A frame: a captioned group box, or without caption a thin etched rule.
class Frame : public Control {
public:
    Frame(Form& f, std::string_view name, Rect r, text::Part caption = std::wstring_view());
    const std::wstring& caption() const { return caption_; }

private:
    std::wstring caption_;
};

// A borderless picture box (the banner): a plain area in a system colour.
class PictureBox : public Control {
public:
    PictureBox(Form& f, std::string_view name, Rect r, SysColor back);
    SysColor backColor;
};

class ListBox : public Control {
public:
    ListBox(Form& f, std::string_view name, Rect r);
    const std::vector<std::wstring>& items() const { return items_; }
    void addItem(std::wstring item);
    int listIndex() const { return index_; }  // -1 when nothing is selected
    void setListIndex(int i);
    void userSelect(int i);       // a single click on an item
    void userDoubleClick(int i);  // a double click on an item
    std::function<void()> onClick;
    std::function<void()> onDblClick;

private:
    std::vector<std::wstring> items_;
    int index_ = -1;
};

// The drive list: a drop-down of the machine's drives.
class DriveList : public Control {
public:
    DriveList(Form& f, std::string_view name, Rect r);
    // "c:"; starts at the process's current drive.
    const std::wstring& drive() const { return drive_; }
    const std::vector<std::wstring>& labels() const;
    // The program sets the drive (no onChange when it is the same).
    void setDrive(std::wstring d);
    void userPick(const std::wstring& drive);  // the user chooses a drive
    void refresh();                            // reads the machine's drives again
    std::function<void()> onChange;

private:
    std::wstring drive_;
    std::vector<std::wstring> labels_;
};

// The folder list: the folders from the root down to the open folder, then the
// open folder's subfolders. Opening a folder (double-click) changes the path.
class DirList : public Control {
public:
    DirList(Form& f, std::string_view name, Rect r);
    // The open folder: a full path, with a closing "\" only at a drive's root.
    // setPath opens a folder; a drive alone ("d:") opens its current folder. It
    // runs onChange when the open folder changes. A folder that cannot be read
    // leaves the list as it was and returns the failure.
    const std::wstring& path() const { return path_; }
    struct Entry {
        std::wstring name;  // what the line shows
        std::wstring path;  // full path of the folder it stands for
        int depth;          // indentation level
    };
    const std::vector<Entry>& entries() const { return entries_; }
    int listIndex() const { return index_; }
    void userSelect(int i);                           // highlights an entry; does not open it
    int indexOfPath(const std::wstring& path) const;  // -1 when not listed
    // The user opens an entry (a double-click; Enter only where the form has no
    // default button, which Enter presses): as setPath. A folder that cannot be
    // read is reported by onOpenFailed, or where a window has none, by a warning
    // box of the list's own.
    sys::Status userOpen(int i);
    std::function<void()> onChange;
    std::function<void(const std::wstring& folder, const sys::Status& why)> onOpenFailed;

    sys::Status setPath(const std::wstring& path);

private:
    std::wstring path_;
    std::vector<Entry> entries_;
    int index_ = -1;
};

// The file list: the files of one folder that match a pattern.
class FileList : public Control {
public:
    FileList(Form& f, std::string_view name, Rect r, std::wstring_view pattern);
    const std::wstring& path() const { return path_; }
    const std::wstring& pattern() const { return pattern_; }
    const std::vector<std::wstring>& items() const { return items_; }
    int listIndex() const { return index_; }
    std::wstring fileName() const;  // the selected name, "" when none
    sys::Status setPath(const std::wstring& folder);
    void userSelect(int i);
    void userDoubleClick(int i);
    int indexOf(const std::wstring& name) const;  // -1 when not listed
    std::function<void()> onClick;
    std::function<void()> onDblClick;

private:
    std::wstring path_, pattern_;
    std::vector<std::wstring> items_;
    int index_ = -1;
};

// The progress bar: minimum, maximum, value and the two looks (one continuous
// band, or the segmented standard look), border and background.
class ProgressBar : public Control {
public:
    ProgressBar(Form& f, std::string_view name, Rect r);
    int min() const { return min_; }
    int max() const { return max_; }
    int value() const { return value_; }
    void setMin(int v);
    void setMax(int v);
    void setValue(int v);
    bool smooth() const { return smooth_; }
    int borderStyle() const { return border_; }  // 0 none, 1 fixed single line
    SysColor backColor() const { return back_; }
    void setSmooth(bool s);
    void setBorderStyle(int b);
    void setBackColor(SysColor c);

private:
    int min_ = 0, max_ = 100, value_ = 0;
    bool smooth_ = false;
    int border_ = 0;
    SysColor back_ = SysColor::ButtonFace;
};

// A rich text box that shows a file: RTF formatted, anything else as plain text.
class RichTextBox : public Control {
public:
    RichTextBox(Form& f, std::string_view name, Rect r);
    // The most of a file the box takes, in bytes. Windows' rich edit control
    // holds far more (under Wine it fails between 16 and 24 MB), but it takes
    // about 1.5 s a megabyte to load there, and a readme is rarely more than a
    // few pages.
    static constexpr size_t MaxBytes = 1 << 20;
    // The deepest an RTF file may nest to be shown formatted: groups within
    // groups (the document's own group among them) and tables within tables.
    // Wine's rich edit control keeps 32 groups open and faults on a 33rd, and
    // on some tables within tables; word processors write up to 14 groups.
    static constexpr size_t MaxGroupNesting = 32;
    static constexpr long MaxTableNesting = 1;
    // Loads a file by its full path. Fails when the file is missing or cannot be
    // read (a folder, for one); the box then stays as it was. Of a file longer
    // than MaxBytes only the start is read and shown, then `cutNote` on a line
    // of its own. An RTF file (what is kept of it) that nests deeper than the
    // bounds above is shown as its plain text.
    // With a `check`, the whole file is read and handed to it before anything is
    // shown: a failure it returns is the load's, and the box stays as it was. So
    // what is shown is exactly what was checked.
    using Check = std::function<sys::Status(const std::string& whole)>;
    sys::Status loadFile(const std::wstring& path, const std::wstring& cutNote = L"",
                         const Check& check = {});
    // Shows a file as loadFile does, from its first bytes (at most MaxBytes)
    // that the caller has read and the length of the whole file.
    void showStart(std::string bytes, int64_t length, const std::wstring& cutNote = L"");
    const std::string& content() const { return content_; }  // what the box shows
    bool isRtf() const { return rtf_; }  // the box shows content() formatted, as RTF
    bool cut() const { return cut_; }    // the file was longer than what is shown

private:
    std::string content_;
    bool rtf_ = false;
    bool cut_ = false;
};

// An up-down box bound to a text box: its arrows step the number in the box.
class UpDown : public Control {
public:
    UpDown(Form& f, std::string_view name, Rect r, TextBox& buddy, int min, int max, int value);
    int value() const { return value_; }
    int min() const { return min_; }
    int max() const { return max_; }
    TextBox& buddy() const { return buddy_; }
    // The user presses an arrow: +1 up, -1 down. Steps from the number in the
    // box when it holds one, and never leaves the range.
    void userStep(int direction);

private:
    TextBox& buddy_;
    int min_, max_, value_;
};

// An animation box that plays a silent AVI clip.
class Animation : public Control {
public:
    Animation(Form& f, std::string_view name, Rect r);
    bool open(const std::wstring& path);  // opens and starts playing
    const std::wstring& clip() const { return clip_; }

private:
    std::wstring clip_;
};

// A timer: runs onTick every interval milliseconds while enabled and its form is
// loaded. It belongs to a form but is not shown. A tick that comes while the
// timer's own handler is still running (the handler lets events run) is skipped.
class Timer {
public:
    Timer(Form& f, std::string_view name, int intervalMs, bool enabled);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    Form& form() const { return form_; }
    const std::string& name() const { return name_; }
    int interval() const { return interval_; }
    bool enabled() const { return enabled_; }
    // Switching it on starts a fresh interval.
    void setEnabled(bool e);
    void tick();  // the backend calls this when the interval has passed
    bool ticking() const { return ticking_; }  // its handler is running
    std::function<void()> onTick;

private:
    Form& form_;
    std::string name_;
    int interval_;
    bool enabled_;
    bool ticking_ = false;
};

// ---------------------------------------------------------------------------
// Forms

enum class UnloadMode { Code, CloseBox };

// What the forms layer throws: a std::exception that says in words what went
// wrong. Its text is shared between copies, so copying never throws. (The
// standard library's own exceptions with a text, std::runtime_error and its kin,
// keep it in a second string class that would weigh some 80 KB in each exe.)
class Error : public std::exception {
public:
    explicit Error(std::string what);
    const char* what() const noexcept override;

private:
    std::shared_ptr<const std::string> what_;
};

// A window, or a control of it, that the backend could not make.
class WindowError : public Error {
public:
    explicit WindowError(sys::Status why);
    const sys::Status& status() const { return status_; }

private:
    sys::Status status_;
};

// The error number of a window that could not be made, in the programs' own
// range beside the file layer's.
inline constexpr int32_t errWindowNotMade = 31100;

class Form {
public:
    Form(std::string_view name, text::Part caption, int widthTwips, int heightTwips);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& name() const { return name_; }
    const std::wstring& caption() const { return caption_; }
    void setCaption(std::wstring c);
    int clientWidth() const { return width_; }  // twips
    int clientHeight() const { return height_; }

    // Design-time frame.
    bool closeBox = false;     // a close button in the title bar (and system menu)
    bool programIcon = false;  // carries the program's icon
    MouseShape mousePointer() const { return mouse_; }
    void setMousePointer(MouseShape m);

    // Enter presses the default button (a button that has the focus takes Enter
    // itself, in the backend), Esc the cancel button, whether they are visible or
    // not, when enabled.
    Button* defaultButton = nullptr;
    Button* cancelButton = nullptr;
    // The Tab key goes through the controls in their order on the form, these
    // last (in this order).
    std::vector<Control*> tabLast;
    void pressEnter();
    void pressEscape();

    // The four page operations.
    // Loads if needed (running onLoad), then makes visible; a form that is
    // already shown comes to the front. A window that cannot be made throws
    // WindowError and leaves the form unloaded.
    void show();
    // Loads if needed (running onLoad) and leaves the form hidden: its timers
    // run, and it can be worked on unseen. The same errors as show().
    void load();
    void showModal();  // show, then waits until the form is unloaded
    void hide();
    void unload(UnloadMode mode = UnloadMode::Code);
    // The user's close box: query-unload, then unload.
    void userClose();

    bool loaded() const { return loaded_; }
    bool unloaded() const { return unloaded_; }  // loaded once, then unloaded
    bool visible() const { return visible_; }

    std::function<void()> onLoad;
    std::function<void(bool& cancel, UnloadMode mode)> onQueryUnload;
    std::function<void()> onUnload;

    const std::vector<Control*>& controls() const { return controls_; }
    const std::vector<Timer*>& timers() const { return timers_; }
    Control* find(const std::string& name) const;

private:
    friend class Control;
    friend class Timer;
    friend void abandonAllForms();
    friend void*& peer(Form& f);
    std::string name_;
    std::wstring caption_;
    int width_, height_;
    MouseShape mouse_ = MouseShape::Default;
    bool loaded_ = false;
    bool visible_ = false;
    bool unloaded_ = false;
    std::vector<Control*> controls_;
    std::vector<Timer*> timers_;
    void* peer_ = nullptr;  // the backend's object behind the window, if any
};

// A handler that runs a member function of a form, as a form wires its events:
//     cmdNext.onClick = ui::handler<&FrmAR1::cmdNext_Click>(this);
// Every such handler is one type to std::function, so the exe carries one
// manager and one invoker for them all; a lambda per handler brings its own pair
// (and their unwind entries), some 90 bytes a handler.
namespace detail {
struct MemberHandler {
    void* form;
    void (*run)(void* form);
    void operator()() const { run(form); }
};
template <auto Member, class F>
void runMember(void* form) {
    (static_cast<F*>(form)->*Member)();
}
}  // namespace detail

template <auto Member, class F>
detail::MemberHandler handler(F* form) {
    return {form, &detail::runMember<Member, F>};
}

// The one instance of a form, created on first use and destroyed when it is
// unloaded, so that the next show builds it afresh (its load runs again).
// Destruction waits until no handler of the form is running any more.
template <class F>
class FormSlot {
public:
    F& operator*() { return get(); }
    F* operator->() { return &get(); }
    F& get() {
        if (!form_ || form_->unloaded()) {
            if (form_) retire(std::move(form_));
            form_ = std::make_unique<F>();
        }
        return *form_;
    }
    bool loaded() const { return form_ && form_->loaded(); }
    // The instance if it is loaded, else nullptr: no form is created.
    F* ifLoaded() { return loaded() ? form_.get() : nullptr; }
    void reset() { form_.reset(); }  // between test runs

private:
    static void retire(std::unique_ptr<Form> f);
    std::unique_ptr<F> form_;
};

void retireForm(std::unique_ptr<Form> f);
template <class F>
void FormSlot<F>::retire(std::unique_ptr<Form> f) {
    retireForm(std::move(f));
}

// ---------------------------------------------------------------------------
// Message boxes

enum class BoxIcon { None, Information, Question, Warning };
enum class BoxButtons { OK, YesNo };
enum class BoxAnswer { OK, Yes, No };

struct MessageBox {
    std::wstring text;
    std::wstring title;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::OK;
    int defaultButton = 1;     // 1 or 2: which button Enter presses
    bool systemModal = false;  // stays above the windows of all programs
};

BoxAnswer msgBox(const MessageBox& box);

// ---------------------------------------------------------------------------
// The event loop

// Lets pending window events (repaints, clicks, timer ticks that are due) run.
void doEvents();
// Lets window events run until the condition is false; sleeps while nothing is
// pending instead of spinning.
void waitWhile(const std::function<bool()>& condition);
// The same for a condition that work on other threads changes (sys::Workers):
// after each change such work calls wake(). While it waits for that work, the
// program is not stuck even though no timer runs and no input can come. With a
// timeout it also returns once that many milliseconds of the program's clock
// have passed (the headless backend's clock is virtual: there it returns as soon
// as no step of the user is ready).
void waitForWork(const std::function<bool()>& condition, int timeoutMs = -1);
// Shows at once what the windows hold back: before work that blocks the window thread a while.
void showBeforeLongWork();
// Makes the window thread look at the condition of its waitForWork again. The one
// call of this layer that may be made from any thread.
void wake();
// Ends the program at once with this exit code: no handler runs after it.
[[noreturn]] void endProgram(int exitCode = 0);

// The exit code of a program that ends because no form is left (0 unless set).
void setExitCode(int exitCode);

// What is to be done as the program ends, after its last handler, with its exit
// code (one procedure; a later call replaces an earlier one).
void atProgramEnd(void (*end)(int exitCode));

// Runs a program: calls its start-up procedure, then runs events until the
// start-up procedure has returned and no form is loaded, or the program ends.
// Returns the exit code set for that end.
int run(const std::function<void()>& startup);

// The forms that are loaded, in the order they were loaded.
const std::vector<Form*>& loadedForms();

}  // namespace ui
