// The forms model and the program's life: what every backend shares. Handlers
// run through runHandler(), which keeps count of how deep the handler stack is, so
// that forms unloaded inside their own handlers are destroyed only once no
// handler of theirs can still be running.
#include "platform/forms.h"

#include "platform/backend.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "platform/names.h"
#include "platform/text.h"
#include "platform/textcut.h"

namespace ui {

namespace {

Backend* currentBackend = nullptr;
// Forms held by global slots are destroyed at exit, after or before this unit's
// globals in an order nobody controls; the registries they leave must outlive
// them, so they are never destroyed.
std::vector<Form*>& loadedList = *new std::vector<Form*>;
std::set<Form*>& liveForms = *new std::set<Form*>;
// Owns the forms passed to retireForm() until it is certain that no handler is on the stack.
std::vector<std::unique_ptr<Form>> graveyard;
int handlerDepth = 0;
int codeWhenNoFormIsLeft = 0;  // the exit code of a program that ends for want of forms

// The graveyard is emptied on entry at depth zero, not on leaving, so a form retired by a handler
// lives on until the next outermost handler starts. An empty function returns before that and
// frees nothing.
void runHandler(const std::function<void()>& handler) {
    if (!handler) return;
    if (handlerDepth == 0) graveyard.clear();
    ++handlerDepth;
    // Lowering the count in a destructor keeps it right when the handler throws; a count stuck
    // above zero would stop the graveyard from being emptied here.
    struct Leave {
        ~Leave() { --handlerDepth; }
    } leave;
    handler();
}

}  // namespace

void setBackend(Backend* b) {
    currentBackend = b;
}

// Throws for callers that cannot go on without a backend. The change notices test currentBackend
// themselves and stay silent, so controls can be built and filled before one is installed.
Backend& backend() {
    if (!currentBackend) throw Error("no forms backend installed");
    return *currentBackend;
}

void*& peer(Form& f) {
    return f.peer_;
}

void*& peer(Control& c) {
    return c.peer_;
}

void retireForm(std::unique_ptr<Form> f) {
    graveyard.push_back(std::move(f));
}

const std::vector<Form*>& loadedForms() {
    return loadedList;
}

// Forgets every form without running a handler: the end of a headless run.
void abandonAllForms() {
    // Goes through liveForms, not loadedList, so that forms never loaded are marked too and load()
    // refuses them from now on. The flags are cleared before the graveyard, so that ~Form does not
    // call the backend, and the graveyard is cleared after the loop because ~Form erases from the
    // set being walked.
    for (Form* f : liveForms) {
        f->loaded_ = false;
        f->visible_ = false;
        f->unloaded_ = true;
    }
    loadedList.clear();
    graveyard.clear();
    handlerDepth = 0;
}

// ---------------------------------------------------------------------------
// Control

Control::Control(Form& form, Kind kind, std::string_view name, Rect rect)
    : form_(form), kind_(kind), name_(name), rect_(rect) {
    // The form keeps a plain pointer, in order of construction, and the destructor takes it out
    // again. The Form part must therefore outlive its controls, as it does when they are members
    // of a derived class.
    form_.controls_.push_back(this);
}

Control::~Control() {
    auto& list = form_.controls_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Positions are relative to the container, so the offsets of the whole chain are added: a control
// at left 100 in a frame at left 240 gives 340. Width and height stay as they are.
Rect Control::rectOnForm() const {
    Rect r = rect_;
    for (Control* c = container_; c; c = c->container_) {
        r.left += c->rect_.left;
        r.top += c->rect_.top;
    }
    return r;
}

void Control::setVisible(bool v) {
    if (visible_ == v) return;
    visible_ = v;
    changed(Prop::Visible);
}

void Control::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    changed(Prop::Enabled);
}

// Hiding or disabling a container leaves the flags of the controls inside it alone, so the whole
// chain has to be asked, and the form as well.
bool Control::reachable() const {
    if (!form_.visible()) return false;
    for (const Control* c = this; c; c = c->container_) {
        if (!c->visible_ || !c->enabled_) return false;
    }
    return true;
}

// Until the form is loaded a change stays in the model alone, and the backend hears nothing of it.
void Control::changed(Prop p) {
    if (form_.loaded() && currentBackend) currentBackend->controlChanged(*this, p);
}

// ---------------------------------------------------------------------------
// Label, TextBox, Button, HyperLink

Label::Label(Form& f, std::string_view name, Rect r, text::Part caption)
    : Control(f, Kind::Label, name, r), caption_(text::wide(caption)) {}

KeyLabel::KeyLabel(Form& f, std::string_view name, Rect r, text::Part caption)
    : Label(f, name, r, caption) {
    accessKey = true;
}

HiddenLabel::HiddenLabel(Form& f, std::string_view name, Rect at, text::Part caption)
    : Label(f, name, {at.left, at.top, 0, 0}, caption) {
    setVisible(false);
}

// Setters tell the backend only about real changes: a page that sets the same
// status line for every file should not repaint it every time.
void Label::setCaption(std::wstring c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    changed(Prop::Text);
}

TextBox::TextBox(Form& f, std::string_view name, Rect r) : Control(f, Kind::TextBox, name, r) {}

// The change handler runs for text set by the program as well as for typed text. Equal text
// returns early, which also ends the recursion when a handler writes the same text back.
void TextBox::setText(std::wstring t) {
    if (t == text_) return;
    text_ = std::move(t);
    changed(Prop::Text);
    runHandler(onChange);
}

void TextBox::userType(std::wstring t) {
    if (readOnly) return;
    // A maxLength of 0 means no limit. With 5, "abcdefg" becomes "abcde"; text set through
    // setText() is not shortened.
    if (maxLength > 0 && static_cast<int>(t.size()) > maxLength) t.resize(maxLength);
    setText(std::move(t));
}

void TextBox::userClick() {
    runHandler(onClick);
}

Button::Button(Form& f, std::string_view name, Rect r, text::Part caption)
    : Control(f, Kind::Button, name, r), caption_(text::wide(caption)) {}

void Button::setCaption(std::wstring c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    changed(Prop::Text);
}

bool Button::click() {
    if (!reachable()) return false;
    runHandler(onClick);
    return true;
}

// Looser than click(): the button's own visibility and its containers are not asked, so a default
// or cancel button that is hidden still answers Enter or Escape through pressEnter() and
// pressEscape().
bool Button::press() {
    if (!enabled() || !form().visible()) return false;
    runHandler(onClick);
    return true;
}

HyperLink::HyperLink(Form& f, std::string_view name, Rect r, text::Part caption)
    : Control(f, Kind::HyperLink, name, r), caption_(text::wide(caption)) {}

bool HyperLink::click() {
    if (!reachable() || !isWebAddress(address_)) return false;
    return sys::openInBrowser(webUrlOf(address_)).ok();
}

bool isWebAddress(const std::wstring& address) {
    std::wstring a = text::lower(text::trim(address));
    for (wchar_t c : a) {
        if (c <= L' ' || c == L'"' || c == L'<' || c == L'>' || c == L'\\' || c == 0x7f) {
            return false;
        }
    }
    static constexpr std::wstring_view prefixes[] = {L"http://", L"https://", L"www."};
    for (std::wstring_view p : prefixes) {
        if (a.size() > p.size() && std::wstring_view(a).substr(0, p.size()) == p) {
            wchar_t first = a[p.size()];
            return first != L'/' && first != L'.' && first != L':';
        }
    }
    return false;
}

std::wstring webUrlOf(const std::wstring& address) {
    std::wstring a = text::trim(address);
    std::wstring lowered = text::lower(a);
    if (std::wstring_view(lowered).substr(0, 4) == L"www.") return text::join({"http://", a});
    return a;
}

// ---------------------------------------------------------------------------
// Option buttons and check boxes

OptionButton::OptionButton(Form& f, std::string_view name, Rect r, text::Part caption,
                           OptionGroup& group, int index)
    : Control(f, Kind::OptionButton, name, r),
      caption_(text::wide(caption)),
      group_(group),
      index_(index) {
    if (static_cast<int>(group_.buttons_.size()) <= index) {
        group_.buttons_.resize(static_cast<size_t>(index) + 1, nullptr);
    }
    group_.buttons_[static_cast<size_t>(index)] = this;
}

// Setting true clears the others first, so at most one button of the group is on. Setting false
// turns on no other, and selected() may then give -1. No handler runs here; that is left to
// click().
void OptionButton::setValue(bool v) {
    if (v) {
        for (OptionButton* other : group_.buttons_) {
            if (other && other != this && other->value_) {
                other->value_ = false;
                other->changed(Prop::Value);
            }
        }
    }
    if (value_ == v) return;
    value_ = v;
    changed(Prop::Value);
}

bool OptionButton::click() {
    if (!reachable()) return false;
    setValue(true);
    if (group_.onClick) {
        // The group's handler gets the index of the button, and runs even if that button was
        // already the chosen one.
        int i = index_;
        runHandler([this, i] { group_.onClick(i); });
    }
    return true;
}

int OptionGroup::selected() const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i] && buttons_[i]->value()) return static_cast<int>(i);
    }
    return -1;
}

CheckBox::CheckBox(Form& f, std::string_view name, Rect r, text::Part caption)
    : Control(f, Kind::CheckBox, name, r), caption_(text::wide(caption)) {}

void CheckBox::setCaption(std::wstring c) {
    if (c == caption_) return;
    caption_ = std::move(c);
    changed(Prop::Text);
}

// Silent towards the program: onClick runs from click() alone, so a page can restore a saved state
// without setting off its own handler.
void CheckBox::setValue(bool v) {
    if (value_ == v) return;
    value_ = v;
    changed(Prop::Value);
}

bool CheckBox::click() {
    if (!reachable()) return false;
    setValue(!value_);
    runHandler(onClick);
    return true;
}

Frame::Frame(Form& f, std::string_view name, Rect r, text::Part caption)
    : Control(f, Kind::Frame, name, r), caption_(text::wide(caption)) {}

PictureBox::PictureBox(Form& f, std::string_view name, Rect r, SysColor back)
    : Control(f, Kind::PictureBox, name, r), backColor(back) {}

// ---------------------------------------------------------------------------
// Lists

ListBox::ListBox(Form& f, std::string_view name, Rect r) : Control(f, Kind::ListBox, name, r) {}

void ListBox::addItem(std::wstring item) {
    items_.push_back(std::move(item));
    changed(Prop::Items);
}

// -1 clears the selection and an index outside the list is ignored. No handler runs, unlike
// userSelect(), which goes through here and then calls onClick.
void ListBox::setListIndex(int i) {
    if (i < -1 || i >= static_cast<int>(items_.size())) return;
    index_ = i;
    changed(Prop::Selection);
}

void ListBox::userSelect(int i) {
    if (!reachable() || i < 0 || i >= static_cast<int>(items_.size())) return;
    setListIndex(i);
    runHandler(onClick);
}

void ListBox::userDoubleClick(int i) {
    if (!reachable() || i < 0 || i >= static_cast<int>(items_.size())) return;
    // A double click counts as a click first, so onClick runs with the new selection before
    // onDblClick does.
    userSelect(i);
    runHandler(onDblClick);
}

DriveList::DriveList(Form& f, std::string_view name, Rect r)
    : Control(f, Kind::DriveList, name, r) {
    drive_ = text::lower(sys::currentDrive());
    refresh();
}

// Reads the drives afresh but leaves the chosen drive as it is, so onChange does not run.
void DriveList::refresh() {
    labels_.clear();
    for (const sys::Drive& d : sys::drives()) labels_.push_back(d.label);
    changed(Prop::Items);
}

const std::vector<std::wstring>& DriveList::labels() const {
    return labels_;
}

void DriveList::setDrive(std::wstring d) {
    // Keeps the first two characters in lower case, so "D:\Games" and "d:" both mean "d:" and
    // picking the current drive again is no change.
    d = text::lower(d.substr(0, 2));
    if (d == drive_) return;
    drive_ = std::move(d);
    changed(Prop::Selection);
    runHandler(onChange);
}

void DriveList::userPick(const std::wstring& drive) {
    if (!reachable()) return;
    setDrive(drive);
}

namespace {

// "c:\games\" -> "c:\games"; "c:" and "c:\" -> "c:\". Keeps the letter case.
std::wstring normalFolder(std::wstring p) {
    while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
    if (p.size() == 2 && p[1] == L':') p += L'\\';
    return p;
}

}  // namespace

DirList::DirList(Form& f, std::string_view name, Rect r) : Control(f, Kind::DirList, name, r) {
    // The list opens at the process's current folder; no change is reported.
    std::function<void()> keep;
    std::swap(keep, onChange);
    setPath(sys::currentFolder());
    std::swap(keep, onChange);
}

sys::Status DirList::setPath(const std::wstring& requested) {
    std::wstring p = requested;
    if (p.size() == 2 && p[1] == L':') p = sys::driveFolder(p);
    p = normalFolder(p);
    std::vector<std::wstring> subfolders;
    sys::Status st = sys::listFolders(p, subfolders);
    if (!st.ok()) return st;

    std::vector<Entry> entries;
    // The chain from the root down to the open folder, then its subfolders.
    std::wstring root = p.substr(0, 3);
    entries.push_back({root, root, 0});
    size_t pos = 3;
    int depth = 0;
    std::wstring sofar = root;
    while (pos < p.size()) {
        size_t next = p.find(L'\\', pos);
        std::wstring part =
            p.substr(pos, next == std::wstring::npos ? std::wstring::npos : next - pos);
        if (!part.empty()) {
            sofar = (sofar.back() == L'\\') ? sofar + part : text::join({sofar, "\\", part});
            entries.push_back({part, sofar, ++depth});
        }
        if (next == std::wstring::npos) break;
        pos = next + 1;
    }
    int open = static_cast<int>(entries.size()) - 1;
    for (const std::wstring& name : subfolders) {
        std::wstring full = (p.back() == L'\\') ? p + name : text::join({p, "\\", name});
        entries.push_back({name, full, depth + 1});
    }
    bool differs = p != path_;
    path_ = p;
    entries_ = std::move(entries);
    index_ = open;
    changed(Prop::Items);
    if (differs) runHandler(onChange);
    return st;
}

// Moves the highlight without opening the folder; path_ changes only once userOpen() or setPath()
// succeeds.
void DirList::userSelect(int i) {
    if (!reachable() || i < 0 || i >= static_cast<int>(entries_.size())) return;
    index_ = i;
    changed(Prop::Selection);
}

int DirList::indexOfPath(const std::wstring& path) const {
    // Puts the path into the form the entries have, so "c:\games\" finds "c:\games".
    std::wstring want = normalFolder(path);
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (names::same(entries_[i].path, want)) return static_cast<int>(i);
    }
    return -1;
}

sys::Status DirList::userOpen(int i) {
    if (i < 0 || i >= static_cast<int>(entries_.size())) {
        return sys::Status::failure(sys::errPathNotFound, "No such folder in the list");
    }
    std::wstring target = entries_[static_cast<size_t>(i)].path;
    sys::Status st = setPath(target);
    if (!st.ok()) {
        // The user asked for this folder, so the user hears why it did not open;
        // the list stays at the folder that was open.
        if (onOpenFailed) {
            runHandler([&] { onOpenFailed(target, st); });
        } else {
            ui::msgBox(
                {st.description(), form().caption(), BoxIcon::Warning, BoxButtons::OK, 1, false});
        }
    }
    return st;
}

FileList::FileList(Form& f, std::string_view name, Rect r, std::wstring_view pattern)
    : Control(f, Kind::FileList, name, r), pattern_(pattern) {
    setPath(sys::currentFolder());
}

// As in DirList, a failed listing changes nothing. A successful one drops the selection, even for
// the same folder, so fileName() is empty until a file is selected again; no handler runs.
sys::Status FileList::setPath(const std::wstring& folder) {
    std::wstring p = folder;
    if (p.size() == 2 && p[1] == L':') p = sys::driveFolder(p);
    p = normalFolder(p);
    std::vector<std::wstring> names;
    sys::Status st = sys::listFiles(p, pattern_, names);
    if (!st.ok()) return st;
    path_ = p;
    items_ = std::move(names);
    index_ = -1;
    changed(Prop::Items);
    return st;
}

std::wstring FileList::fileName() const {
    if (index_ < 0 || index_ >= static_cast<int>(items_.size())) return L"";
    return items_[static_cast<size_t>(index_)];
}

int FileList::indexOf(const std::wstring& name) const {
    // An exact match is looked for through the whole list first, so it wins over an earlier name
    // that names::same() merely treats as equal.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i] == name) return static_cast<int>(i);
    }
    for (size_t i = 0; i < items_.size(); ++i) {
        if (names::same(items_[i], name)) return static_cast<int>(i);
    }
    return -1;
}

void FileList::userSelect(int i) {
    if (!reachable() || i < 0 || i >= static_cast<int>(items_.size())) return;
    index_ = i;
    changed(Prop::Selection);
    runHandler(onClick);
}

void FileList::userDoubleClick(int i) {
    if (!reachable() || i < 0 || i >= static_cast<int>(items_.size())) return;
    userSelect(i);
    runHandler(onDblClick);
}

// ---------------------------------------------------------------------------
// Progress bar, rich text, up-down, animation

ProgressBar::ProgressBar(Form& f, std::string_view name, Rect r)
    : Control(f, Kind::ProgressBar, name, r) {}

void ProgressBar::setMin(int v) {
    if (v == min_) return;
    min_ = v;
    changed(Prop::Range);
}

void ProgressBar::setMax(int v) {
    if (v == max_) return;
    max_ = v;
    changed(Prop::Range);
}

// The model stores the value as given, without holding it between min_ and max_, so the range and
// the value can be set in either order.
void ProgressBar::setValue(int v) {
    if (v == value_) return;
    value_ = v;
    changed(Prop::Value);
}

void ProgressBar::setSmooth(bool s) {
    smooth_ = s;
    changed(Prop::Style);
}

void ProgressBar::setBorderStyle(int b) {
    border_ = b;
    changed(Prop::Style);
}

void ProgressBar::setBackColor(SysColor c) {
    back_ = c;
    changed(Prop::Style);
}

RichTextBox::RichTextBox(Form& f, std::string_view name, Rect r)
    : Control(f, Kind::RichTextBox, name, r) {}

sys::Status RichTextBox::loadFile(const std::wstring& path, const std::wstring& cutNote,
                                  const Check& check) {
    if (!sys::fileExists(path)) {
        if (sys::folderExists(path)) {
            return sys::Status::failure(
                sys::errPathFileAccess,
                text::join({"Path/File access error: '", path, "' is a folder"}));
        }
        return sys::Status::failure(sys::errFileNotFound,
                                    text::join({"File not found: '", path, "'"}));
    }
    std::string bytes;
    int64_t length = 0;
    sys::Status st =
        check ? sys::readFile(path, bytes) : sys::readFileStart(path, MaxBytes, bytes, length);
    if (!st.ok()) return st;
    if (check) {
        st = check(bytes);
        if (!st.ok()) return st;
        length = static_cast<int64_t>(bytes.size());
        if (bytes.size() > MaxBytes) bytes.resize(MaxBytes);
    }
    showStart(std::move(bytes), length, cutNote);
    return st;
}

void RichTextBox::showStart(std::string bytes, int64_t length, const std::wstring& cutNote) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that does not scan the text.
    rtf_ = bytes.rfind("{\\rtf", 0) == 0;
    cut_ = length > static_cast<int64_t>(bytes.size());
    // The cut comes first, so the nesting is measured on the text that will be shown, not on the
    // part dropped.
    if (cut_) bytes = rtf_ ? text::cutRtf(bytes, cutNote) : text::cutPlainText(bytes, cutNote);
    if (rtf_) {
        text::RtfNesting nesting = text::rtfNesting(bytes);
        // Text nested deeper than either limit is shown as plain text, and rtf_ is cleared so that
        // it describes what content_ now holds.
        if (nesting.groups > MaxGroupNesting || nesting.tables > MaxTableNesting) {
            bytes = text::rtfPlainText(bytes);
            rtf_ = false;
        }
    }
    content_ = std::move(bytes);
    changed(Prop::Text);
}

UpDown::UpDown(Form& f, std::string_view name, Rect r, TextBox& buddy, int min, int max, int value)
    : Control(f, Kind::UpDown, name, r), buddy_(buddy), min_(min), max_(max), value_(value) {}

void UpDown::userStep(int direction) {
    if (!reachable()) return;
    long long base = value_;
    // A number typed in the buddy box counts over the stored value, and is clamped before the
    // step: with a range of 1 to 10, typing 50 and stepping down gives 9. Text that is no number
    // falls back to value_. The wider type keeps the sum from overflowing near the limits of int.
    long long typed;
    if (text::parseWhole(buddy_.text(), typed)) base = typed;
    base = std::clamp<long long>(base, min_, max_);
    value_ = static_cast<int>(std::clamp<long long>(base + direction, min_, max_));
    changed(Prop::Value);
    // Comes after value_ is set, because setText() may run the box's onChange, which should find
    // the new value.
    buddy_.setText(text::dec(value_));
}

Animation::Animation(Form& f, std::string_view name, Rect r)
    : Control(f, Kind::Animation, name, r) {}

bool Animation::open(const std::wstring& path) {
    if (!sys::fileExists(path)) return false;
    clip_ = path;
    changed(Prop::Value);
    return true;
}

// ---------------------------------------------------------------------------
// Timer

Timer::Timer(Form& f, std::string_view name, int intervalMs, bool enabled)
    : form_(f), name_(name), interval_(intervalMs), enabled_(enabled) {
    form_.timers_.push_back(this);
}

Timer::~Timer() {
    auto& list = form_.timers_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Equal values are passed on too, since enabling a timer that already runs restarts its interval.
void Timer::setEnabled(bool e) {
    enabled_ = e;
    if (form_.loaded() && currentBackend) currentBackend->timerChanged(*this);
}

void Timer::tick() {
    // A tick that arrives while the handler still runs, for instance because the handler calls
    // doEvents(), is dropped, not queued. The guard below clears the flag even when the handler
    // throws.
    if (!enabled_ || !form_.loaded() || ticking_) return;
    ticking_ = true;
    struct Done {
        bool& ticking;
        ~Done() { ticking = false; }
    } done{ticking_};
    runHandler(onTick);
}

// ---------------------------------------------------------------------------
// Form

// Not std::make_shared: without RTTI its control block compares a type tag in
// the library, and that brings the library's shared_ptr object into the exe
// (with its pool of mutexes and a hash function), some 3 KB.
Error::Error(std::string what) : what_(new const std::string(std::move(what))) {}

const char* Error::what() const noexcept {
    return what_->c_str();
}

WindowError::WindowError(sys::Status why)
    : Error(text::toUtf8(why.description())), status_(std::move(why)) {}

Form::Form(std::string_view name, text::Part caption, int widthTwips, int heightTwips)
    : name_(name), caption_(text::wide(caption)), width_(widthTwips), height_(heightTwips) {
    liveForms.insert(this);
}

// By now the derived part and its controls are gone, so a form destroyed while loaded gets no
// onQueryUnload or onUnload; the backend alone is told. After unload() loaded_ is already false
// and nothing is sent twice.
Form::~Form() {
    liveForms.erase(this);
    loadedList.erase(std::remove(loadedList.begin(), loadedList.end(), this), loadedList.end());
    if (loaded_ && currentBackend) currentBackend->formUnloaded(*this);
}

void Form::setCaption(std::wstring c) {
    caption_ = std::move(c);
    if (loaded_ && currentBackend) currentBackend->formChanged(*this, Prop::Text);
}

void Form::setMousePointer(MouseShape m) {
    mouse_ = m;
    if (loaded_ && currentBackend) currentBackend->formChanged(*this, Prop::Cursor);
}

Control* Form::find(const std::string& name) const {
    for (Control* c : controls_) {
        if (c->name() == name) return c;
    }
    return nullptr;
}

void Form::pressEnter() {
    if (defaultButton) defaultButton->press();
}

void Form::pressEscape() {
    if (cancelButton) cancelButton->press();
}

// Loading comes first, so onLoad runs while a new form is still hidden. Showing a visible form
// again brings it to the front.
void Form::show() {
    load();
    if (!loaded_) return;  // the load step unloaded the form again
    if (!visible_) {
        visible_ = true;
        backend().formChanged(*this, Prop::Visible);
    } else {
        backend().formChanged(*this, Prop::Front);
    }
}

void Form::load() {
    if (unloaded_) throw Error(text::join({"form ", name_, " was unloaded; show its slot again"}));
    if (!loaded_) {
        loaded_ = true;
        loadedList.push_back(this);
        try {
            backend().formLoaded(*this);
        } catch (...) {
            // The backend has left nothing behind; the next show starts afresh.
            loaded_ = false;
            unloaded_ = true;
            loadedList.erase(std::remove(loadedList.begin(), loadedList.end(), this),
                             loadedList.end());
            throw;
        }
        runHandler(onLoad);
    }
}

void Form::showModal() {
    show();
    // Hiding the form does not end the wait, unloading does. The condition reads the form after it
    // is unloaded, so the object must still exist then; when this is called from a handler, the
    // depth stays above zero and runHandler() cannot empty the graveyard meanwhile.
    backend().runUntil([this] { return !loaded_; });
}

// A hidden form stays loaded, so it still keeps run() going.
void Form::hide() {
    if (!loaded_ || !visible_) return;
    visible_ = false;
    backend().formChanged(*this, Prop::Visible);
}

void Form::unload(UnloadMode mode) {
    if (!loaded_) return;
    bool cancel = false;
    // The handler can refuse by setting cancel, and mode tells it what asked for the unload.
    if (onQueryUnload) runHandler([&] { onQueryUnload(cancel, mode); });
    // Either handler may itself have unloaded the form, so loaded_ is asked again after each;
    // otherwise the backend would be told twice.
    if (cancel || !loaded_) return;
    runHandler(onUnload);
    if (!loaded_) return;
    // The state and the list are settled before the backend is called, so whatever it asks of the
    // model already finds the form gone.
    loaded_ = false;
    unloaded_ = true;
    visible_ = false;
    loadedList.erase(std::remove(loadedList.begin(), loadedList.end(), this), loadedList.end());
    backend().formUnloaded(*this);
}

void Form::userClose() {
    // Without a close box the user's request is ignored; the program can still call unload()
    // itself.
    if (!closeBox || !loaded_) return;
    unload(UnloadMode::CloseBox);
}

// ---------------------------------------------------------------------------
// Message boxes and the event loop

BoxAnswer msgBox(const MessageBox& box) {
    return backend().messageBox(box);
}

void doEvents() {
    backend().doEvents();
}

void waitWhile(const std::function<bool()>& condition) {
    backend().waitWhile(condition);
}

void waitForWork(const std::function<bool()>& condition, int timeoutMs) {
    backend().waitForWork(condition, timeoutMs);
}

void showBeforeLongWork() {
    backend().showBeforeLongWork();
}

void wake() {
    backend().wake();
}

void endProgram(int exitCode) {
    backend().endProgram(exitCode);
    std::abort();  // a backend's endProgram never returns
}

// Counts only for a program that ends because no form is left; endProgram() takes its own code. It
// has to be called after run() has started, since run() sets the code back to 0.
void setExitCode(int exitCode) {
    codeWhenNoFormIsLeft = exitCode;
}

namespace {
void (*endOfProgram)(int) = nullptr;
}  // namespace

void atProgramEnd(void (*end)(int exitCode)) {
    endOfProgram = end;
}

void programEnds(int exitCode) {
    if (endOfProgram) endOfProgram(exitCode);
}

int run(const std::function<void()>& startup) {
    codeWhenNoFormIsLeft = 0;
    runHandler(startup);
    // Hidden forms count as well. If the startup handler leaves no form loaded, the condition is
    // true from the start and run() returns with the code set so far.
    backend().runUntil([] { return loadedList.empty(); });
    return codeWhenNoFormIsLeft;
}

}  // namespace ui
