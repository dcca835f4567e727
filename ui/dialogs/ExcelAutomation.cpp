#include "ui/dialogs/ExcelAutomation.h"

#include <oleauto.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "base/SystemLibrary.h"
#include "base/Text.h"

namespace lumendock::ui {
namespace {

// The language-neutral locale: the names and arguments used here are the same in every Excel.
constexpr LCID kLcid = 0;
// Excel's built-in dialog number for File Open (xlDialogOpen).
constexpr LONG kOpenDialog = 1;
// Dialog.Show(Arg1, ..., Arg30): every one optional, and every one left out.
constexpr size_t kShowArgumentCount = 30;

// oleaut32, loaded when Excel is first asked for: the start-up has no use for it.
HRESULT ClearVariant(VARIANT* value) {
    static const auto clear =
        SystemFunctionAs<decltype(&::VariantClear)>(L"oleaut32.dll", "VariantClear");
    return clear != nullptr ? clear(value) : E_NOTIMPL;
}

void FreeString(BSTR text) {
    static const auto free =
        SystemFunctionAs<decltype(&::SysFreeString)>(L"oleaut32.dll", "SysFreeString");
    if (free != nullptr && text != nullptr) {
        free(text);
    }
}

HRESULT FindActiveObject(const CLSID& clsid, IUnknown** object) {
    static const auto find =
        SystemFunctionAs<decltype(&::GetActiveObject)>(L"oleaut32.dll", "GetActiveObject");
    return find != nullptr ? find(clsid, nullptr, object) : E_NOTIMPL;
}

// As VariantInit: empty, and nothing to clear.
void EmptyVariant(VARIANT* value) {
    V_VT(value) = VT_EMPTY;
}

std::wstring HexCode(HRESULT hr) {
    return L"0x" + HexText(static_cast<unsigned long>(hr), 8);
}

// A VARIANT that is cleared however the scope ends.
class Variant {
public:
    Variant() { EmptyVariant(&value_); }
    ~Variant() { ClearVariant(&value_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    VARIANT* get() { return &value_; }

    // The object held, now owned by the caller; empty when the variant holds no object.
    UniqueDispatch TakeDispatch() {
        if (V_VT(&value_) != VT_DISPATCH || V_DISPATCH(&value_) == nullptr) {
            return {};
        }
        UniqueDispatch object(V_DISPATCH(&value_));
        V_VT(&value_) = VT_EMPTY;
        V_DISPATCH(&value_) = nullptr;
        return object;
    }

private:
    VARIANT value_;
};

VARIANT BoolArgument(bool value) {
    VARIANT arg;
    EmptyVariant(&arg);
    V_VT(&arg) = VT_BOOL;
    V_BOOL(&arg) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return arg;
}

VARIANT IntArgument(LONG value) {
    VARIANT arg;
    EmptyVariant(&arg);
    V_VT(&arg) = VT_I4;
    V_I4(&arg) = value;
    return arg;
}

// How automation spells an optional argument that is left out.
VARIANT MissingArgument() {
    VARIANT arg;
    EmptyVariant(&arg);
    V_VT(&arg) = VT_ERROR;
    V_ERROR(&arg) = DISP_E_PARAMNOTFOUND;
    return arg;
}

// The arguments of one call, given in the member's own order. Invoke takes them last first.
class Arguments {
public:
    explicit Arguments(std::vector<VARIANT> inOrder = {}) : reversed_(std::move(inOrder)) {
        std::reverse(reversed_.begin(), reversed_.end());
    }
    ~Arguments() {
        for (VARIANT& arg : reversed_) {
            ClearVariant(&arg);
        }
    }
    // A moved-from vector is empty, so nothing is cleared twice.
    Arguments(Arguments&&) = default;
    Arguments& operator=(Arguments&&) = delete;

    VARIANT* data() { return reversed_.empty() ? nullptr : reversed_.data(); }
    UINT count() const { return static_cast<UINT>(reversed_.size()); }

private:
    std::vector<VARIANT> reversed_;
};

// What a server reports with DISP_E_EXCEPTION. Its strings are the caller's to free.
class ExcepInfo {
public:
    ExcepInfo() = default;
    ~ExcepInfo() {
        FreeString(info_.bstrSource);
        FreeString(info_.bstrDescription);
        FreeString(info_.bstrHelpFile);
    }
    ExcepInfo(const ExcepInfo&) = delete;
    ExcepInfo& operator=(const ExcepInfo&) = delete;

    EXCEPINFO* get() { return &info_; }

    OleError Error(const wchar_t* what) {
        // A server may leave the fields to be filled in only when someone reads them.
        if (info_.pfnDeferredFillIn != nullptr) {
            const auto fillIn = std::exchange(info_.pfnDeferredFillIn, nullptr);
            fillIn(&info_);
        }
        std::wstring text = std::wstring(what) + L" raised an exception";
        if (info_.bstrSource != nullptr) {
            text += L" in ";
            text += info_.bstrSource;
        }
        if (info_.bstrDescription != nullptr) {
            text += L": ";
            text += info_.bstrDescription;
        }
        return OleError(std::move(text), FAILED(info_.scode) ? info_.scode : DISP_E_EXCEPTION);
    }

private:
    EXCEPINFO info_{};
};

DISPID DispidOf(IDispatch* object, const wchar_t* name) {
    // GetIDsOfNames does not write to the names; its signature just predates const.
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID dispid = DISPID_UNKNOWN;
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, kLcid, &dispid);
    if (FAILED(hr)) {
        throw OleError(std::wstring(L"Looking up ") + name + L" failed", hr);
    }
    return dispid;
}

void Invoke(IDispatch* object, DISPID dispid, WORD flags, Arguments args, VARIANT* result,
            const wchar_t* what) {
    // The value of a property put is passed as the one named argument DISPID_PROPERTYPUT.
    DISPID namedPut = DISPID_PROPERTYPUT;
    const bool put = flags == DISPATCH_PROPERTYPUT;
    DISPPARAMS params{args.data(), put ? &namedPut : nullptr, args.count(), put ? 1u : 0u};
    ExcepInfo exception;
    UINT argError = 0;
    const HRESULT hr =
        object->Invoke(dispid, IID_NULL, kLcid, flags, &params, result, exception.get(), &argError);
    if (hr == DISP_E_EXCEPTION) {
        throw exception.Error(what);
    }
    if (FAILED(hr)) {
        throw OleError(std::wstring(what) + L" failed", hr);
    }
}

UniqueDispatch GetObjectProperty(IDispatch* object, DISPID dispid, Arguments args,
                                 const wchar_t* what) {
    Variant result;
    Invoke(object, dispid, DISPATCH_PROPERTYGET, std::move(args), result.get(), what);
    UniqueDispatch value = result.TakeDispatch();
    if (!value) {
        throw OleError(std::wstring(what) + L" is not an object", DISP_E_TYPEMISMATCH);
    }
    return value;
}

}  // namespace

OleError::OleError(std::wstring what, HRESULT hr)
    : Exception(std::move(what) + L" (" + HexCode(hr) + L")"), hr_(hr) {}

ExcelApplication::~ExcelApplication() {
    Disconnect();
}

void ExcelApplication::Connect() {
    if (application_) {
        return;
    }
    UniqueUnknown instance;
    if (FAILED(FindActiveObject(kExcelApplicationClsid, instance.put()))) {
        // A failed call may still have written to the pointer: it holds no reference.
        instance.release();
        const HRESULT hr = CoCreateInstance(kExcelApplicationClsid, nullptr,
                                            CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                            IID_IUnknown, reinterpret_cast<void**>(instance.put()));
        if (FAILED(hr)) {
            instance.release();
            throw OleError(L"Microsoft Excel could not be started", hr);
        }
    }
    UniqueDispatch application;
    const HRESULT hr = instance.get()->QueryInterface(kExcelApplicationIid,
                                                      reinterpret_cast<void**>(application.put()));
    if (FAILED(hr) || !application) {
        application.release();
        throw OleError(L"Microsoft Excel has no application interface",
                       FAILED(hr) ? hr : E_NOINTERFACE);
    }
    application_ = std::move(application);
}

void ExcelApplication::Disconnect() noexcept {
    application_.reset();
}

void ShowExcelOpenDialog(ExcelApplication& excel) {
    excel.Connect();
    IDispatch* const application = excel.Application();

    Invoke(application, DispidOf(application, L"Visible"), DISPATCH_PROPERTYPUT,
           Arguments({BoolArgument(true)}), nullptr, L"Setting Visible");

    const UniqueDispatch dialogs =
        GetObjectProperty(application, DispidOf(application, L"Dialogs"), Arguments(), L"Dialogs");
    const UniqueDispatch openDialog = GetObjectProperty(
        dialogs.get(), DISPID_VALUE, Arguments({IntArgument(kOpenDialog)}), L"Dialogs.Item");

    // Returns once the user has closed the dialog; whether they opened a file does not matter.
    Variant shown;
    Invoke(openDialog.get(), kDispidShow, DISPATCH_METHOD,
           Arguments(std::vector<VARIANT>(kShowArgumentCount, MissingArgument())), shown.get(),
           L"Dialog.Show");

    excel.Disconnect();
}

}  // namespace lumendock::ui
