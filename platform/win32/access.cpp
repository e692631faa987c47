#include "platform/win32/access.h"

#include <oleacc.h>

#include <cwctype>
#include <new>

#include "platform/win32/controls.h"
#include "platform/win32/systemdll.h"

namespace win32 {

namespace {

using CreateStdFn = HRESULT(WINAPI*)(HWND, LONG, REFIID, void**);
using LresultFn = LRESULT(WINAPI*)(REFIID, WPARAM, LPUNKNOWN);
using AllocFn = BSTR(WINAPI*)(const OLECHAR*);

// IAccessible, without the import library that would bring its DLL in.
const IID accessibleId = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

struct Functions {
    CreateStdFn createStd;
    LresultFn lresult;
    AllocFn alloc;
};

const Functions& functions() {
    static const Functions f = [] {
        HMODULE oleacc = loadSystemDll(L"oleacc.dll");
        return Functions{systemFunction<CreateStdFn>(oleacc, "CreateStdAccessibleObject"),
                         systemFunction<LresultFn>(oleacc, "LresultFromObject"),
                         systemFunction<AllocFn>(loadSystemDll(L"oleaut32.dll"), "SysAllocString")};
    }();
    return f;
}

bool self(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The control's standard object, with its name, keyboard shortcut and role as
// the control gives them where they are not empty; everything else (state,
// place, the items of a list) as Windows tells it.
class Accessible final : public IAccessible {
public:
    Accessible(IAccessible* standard, std::wstring name, std::wstring shortcut, long role)
        : standard_(standard),
          name_(std::move(name)),
          shortcut_(std::move(shortcut)),
          role_(role) {}
    ~Accessible() { standard_->Release(); }
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IDispatch || id == accessibleId) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return standard_->QueryInterface(id, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(InterlockedIncrement(&refs_));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        return standard_->GetTypeInfoCount(n);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
        return standard_->GetTypeInfo(i, l, t);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT n, LCID l,
                                            DISPID* ids) override {
        return standard_->GetIDsOfNames(id, names, n, l, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID id, LCID l, WORD w, DISPPARAMS* p, VARIANT* r,
                                     EXCEPINFO* e, UINT* a) override {
        return standard_->Invoke(d, id, l, w, p, r, e, a);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override {
        if (self(child) && !name_.empty()) return text(name_, out);
        return standard_->get_accName(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        if (self(child) && !shortcut_.empty()) return text(shortcut_, out);
        return standard_->get_accKeyboardShortcut(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override {
        if (!self(child) || !role_) return standard_->get_accRole(child, out);
        out->vt = VT_I4;
        out->lVal = role_;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
        return standard_->get_accParent(p);
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override {
        return standard_->get_accChildCount(n);
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** out) override {
        return standard_->get_accChild(c, out);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* out) override {
        return standard_->get_accValue(c, out);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* out) override {
        return standard_->get_accDescription(c, out);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* out) override {
        return standard_->get_accState(c, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* out) override {
        return standard_->get_accHelp(c, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT c, LONG* topic) override {
        return standard_->get_accHelpTopic(file, c, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override {
        return standard_->get_accFocus(out);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override {
        return standard_->get_accSelection(out);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* out) override {
        return standard_->get_accDefaultAction(c, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT c) override {
        return standard_->accSelect(how, c);
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override {
        return standard_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* out) override {
        return standard_->accNavigate(dir, start, out);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* out) override {
        return standard_->accHitTest(x, y, out);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override {
        return standard_->accDoDefaultAction(c);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR name) override {
        return standard_->put_accName(c, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR value) override {
        return standard_->put_accValue(c, value);
    }

private:
    static HRESULT text(const std::wstring& s, BSTR* out) {
        *out = functions().alloc ? functions().alloc(s.c_str()) : nullptr;
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    LONG refs_ = 1;
    IAccessible* standard_;
    std::wstring name_, shortcut_;
    long role_;
};

// The label just before the control on its form, if there is one.
const ui::Label* labelBefore(const ControlPeer& cp) {
    const auto& all = cp.form->controls;
    for (size_t i = 1; i < all.size(); ++i) {
        if (all[i].get() != &cp) continue;
        const ui::Control* before = all[i - 1]->control;
        return before->kind() == ui::Kind::Label ? static_cast<const ui::Label*>(before) : nullptr;
    }
    return nullptr;
}

}  // namespace

LRESULT accessibleObject(const ControlPeer& cp, WPARAM wp) {
    const ControlKind& kind = kindOf(*cp.control);
    long role = kind.role();
    std::wstring name, shortcut;
    if (kind.namedByLabel()) {
        if (const ui::Label* label = labelBefore(cp)) {
            name = label->caption();
            size_t amp = label->accessKey ? name.find(L'&') : std::wstring::npos;
            if (amp != std::wstring::npos && amp + 1 < name.size()) {
                if (label->visible()) {
                    shortcut = L"Alt+";
                    shortcut += static_cast<wchar_t>(std::towupper(name[amp + 1]));
                }
                name.erase(amp, 1);
            }
        }
    }
    if (!role && name.empty()) return 0;
    const Functions& f = functions();
    IAccessible* standard = nullptr;
    if (!f.createStd || !f.lresult ||
        FAILED(
            f.createStd(cp.hwnd, OBJID_CLIENT, accessibleId, reinterpret_cast<void**>(&standard))))
        return 0;
    auto* object =
        new (std::nothrow) Accessible(standard, std::move(name), std::move(shortcut), role);
    if (!object) {
        standard->Release();
        return 0;
    }
    LRESULT answer = f.lresult(accessibleId, wp, object);
    object->Release();
    return answer;
}

}  // namespace win32
