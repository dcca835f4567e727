#include "support/FakeExcel.h"

#include <oleauto.h>

#include <atomic>
#include <cwchar>
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "base/Text.h"
#include "support/AllocationSpy.h"

namespace lumendock::test {
namespace {

// Spelled out here rather than taken from the program, so that a wrong identifier there fails.
constexpr IID kApplicationIid = {
    0x000208D5, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr LONG kOpenDialog = 1;

// Long enough to bypass the string cache; the text ends at its first NUL, as C strings read it.
BSTR LongString(const wchar_t* text) {
    constexpr UINT kCchLong = 40000;
    std::wstring padded(text);
    padded.resize(kCchLong, L'\0');
    return SysAllocStringLen(padded.data(), kCchLong);
}

FakeArg Received(const VARIANT& arg) {
    switch (V_VT(&arg)) {
        case VT_BOOL:
            return {VT_BOOL, V_BOOL(&arg)};
        case VT_I4:
            return {VT_I4, V_I4(&arg)};
        case VT_ERROR:
            return {VT_ERROR, V_ERROR(&arg)};
        default:
            return {V_VT(&arg), 0};
    }
}

}  // namespace

struct FakeExcelState {
    FakeFault fault = FakeFault::None;
    HRESULT faultResult = S_OK;
    std::vector<FakeCall> calls;
    int instancesCreated = 0;
    int applications = 0;
    std::atomic<LONG> references[3] = {};
    std::vector<void*> errorStrings;

    bool Failing(FakeFault step) const { return fault == step; }
};

namespace {

// What the three kinds of object share: reference counting that the state can see, and the
// record of every GetIDsOfNames and Invoke before the object answers it.
class FakeDispatch : public IDispatch {
public:
    FakeDispatch(std::shared_ptr<FakeExcelState> state, FakeObject kind, int application)
        : state_(std::move(state)), kind_(kind), application_(application) {}
    virtual ~FakeDispatch() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (!Answers(iid)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        ++state_->references[static_cast<int>(kind_)];
        return ++references_;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        --state_->references[static_cast<int>(kind_)];
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override {
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* dispids) override {
        if (names == nullptr || dispids == nullptr || count == 0) {
            return E_INVALIDARG;
        }
        FakeCall call;
        call.object = kind_;
        call.application = application_;
        call.name = names[0];
        call.lcid = lcid;
        state_->calls.push_back(call);
        // The names after the first would be parameter names; none are known.
        for (UINT i = 0; i < count; ++i) {
            dispids[i] = DISPID_UNKNOWN;
        }
        return Lookup(names[0], dispids[0]);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                     UINT*) override {
        if (params == nullptr) {
            return E_INVALIDARG;
        }
        FakeCall call;
        call.object = kind_;
        call.application = application_;
        call.dispid = dispid;
        call.flags = flags;
        call.lcid = lcid;
        for (UINT i = 0; i < params->cArgs; ++i) {
            call.args.push_back(Received(params->rgvarg[i]));
        }
        call.named.assign(params->rgdispidNamedArgs,
                          params->rgdispidNamedArgs + params->cNamedArgs);
        state_->calls.push_back(call);
        return Answer(dispid, flags, *params, result, exception);
    }

protected:
    virtual bool Answers(REFIID iid) const { return iid == IID_IUnknown || iid == IID_IDispatch; }
    virtual HRESULT Lookup(const wchar_t* name, DISPID& dispid) = 0;
    virtual HRESULT Answer(DISPID dispid, WORD flags, const DISPPARAMS& params, VARIANT* result,
                           EXCEPINFO* exception) = 0;

    FakeExcelState& State() const { return *state_; }
    const std::shared_ptr<FakeExcelState>& SharedState() const { return state_; }
    int ApplicationNumber() const { return application_; }

    // Hands a new object out through the result, with the one reference the caller then owns.
    static HRESULT ReturnObject(FakeDispatch* object, VARIANT* result) {
        if (result == nullptr) {
            delete object;
            return E_INVALIDARG;
        }
        V_VT(result) = VT_DISPATCH;
        V_DISPATCH(result) = object;
        object->AddRef();
        return S_OK;
    }

private:
    std::shared_ptr<FakeExcelState> state_;
    FakeObject kind_;
    int application_;
    std::atomic<ULONG> references_ = 0;
};

class FakeDialog : public FakeDispatch {
public:
    FakeDialog(std::shared_ptr<FakeExcelState> state, int application)
        : FakeDispatch(std::move(state), FakeObject::Dialog, application) {}

protected:
    HRESULT Lookup(const wchar_t* name, DISPID& dispid) override {
        if (_wcsicmp(name, L"Show") != 0) {
            return DISP_E_UNKNOWNNAME;
        }
        dispid = kFakeDispidShow;
        return S_OK;
    }
    HRESULT Answer(DISPID dispid, WORD flags, const DISPPARAMS&, VARIANT* result,
                   EXCEPINFO* exception) override {
        if (dispid != kFakeDispidShow || (flags & DISPATCH_METHOD) == 0) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (State().Failing(FakeFault::Show)) {
            if (exception == nullptr) {
                return State().faultResult;
            }
            AllocationSpy& spy = AllocationSpy::Instance();
            const std::set<void*> before = spy.Live();
            exception->bstrSource = LongString(L"Microsoft Excel");
            exception->bstrDescription = LongString(L"Show method of Dialog class failed");
            exception->bstrHelpFile = LongString(L"xlmain11.chm");
            State().errorStrings = NewSince(before, spy.Live());
            exception->scode = State().faultResult;
            return DISP_E_EXCEPTION;
        }
        if (result != nullptr) {
            // The user closed the dialog without opening anything.
            V_VT(result) = VT_BOOL;
            V_BOOL(result) = VARIANT_FALSE;
        }
        return S_OK;
    }
};

class FakeDialogs : public FakeDispatch {
public:
    FakeDialogs(std::shared_ptr<FakeExcelState> state, int application)
        : FakeDispatch(std::move(state), FakeObject::Dialogs, application) {}

protected:
    HRESULT Lookup(const wchar_t* name, DISPID& dispid) override {
        if (_wcsicmp(name, L"Item") != 0) {
            return DISP_E_UNKNOWNNAME;
        }
        dispid = DISPID_VALUE;
        return S_OK;
    }
    HRESULT Answer(DISPID dispid, WORD flags, const DISPPARAMS& params, VARIANT* result,
                   EXCEPINFO*) override {
        if (dispid != DISPID_VALUE || (flags & DISPATCH_PROPERTYGET) == 0) {
            return DISP_E_MEMBERNOTFOUND;
        }
        if (State().Failing(FakeFault::Item)) {
            return State().faultResult;
        }
        if (State().Failing(FakeFault::ItemNotObject)) {
            return S_OK;  // the result stays VT_EMPTY
        }
        // Only the Open dialog is needed here.
        if (params.cArgs != 1 || V_VT(&params.rgvarg[0]) != VT_I4 ||
            V_I4(&params.rgvarg[0]) != kOpenDialog) {
            return DISP_E_BADINDEX;
        }
        return ReturnObject(new FakeDialog(SharedState(), ApplicationNumber()), result);
    }
};

class FakeApplication : public FakeDispatch {
public:
    FakeApplication(std::shared_ptr<FakeExcelState> state, int application)
        : FakeDispatch(std::move(state), FakeObject::Application, application) {}

protected:
    bool Answers(REFIID iid) const override {
        return FakeDispatch::Answers(iid) ||
               (iid == kApplicationIid && !State().Failing(FakeFault::NoApplication));
    }
    HRESULT Lookup(const wchar_t* name, DISPID& dispid) override {
        if (_wcsicmp(name, L"Visible") == 0) {
            if (State().Failing(FakeFault::VisibleLookup)) {
                return State().faultResult;
            }
            dispid = kFakeDispidVisible;
        } else if (_wcsicmp(name, L"Dialogs") == 0) {
            dispid = kFakeDispidDialogs;
        } else if (_wcsicmp(name, L"Quit") == 0) {
            dispid = kFakeDispidQuit;
        } else {
            return DISP_E_UNKNOWNNAME;
        }
        return S_OK;
    }
    HRESULT Answer(DISPID dispid, WORD flags, const DISPPARAMS& params, VARIANT* result,
                   EXCEPINFO*) override {
        if (dispid == kFakeDispidVisible && flags == DISPATCH_PROPERTYPUT) {
            if (State().Failing(FakeFault::VisiblePut)) {
                return State().faultResult;
            }
            if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
                return DISP_E_PARAMNOTOPTIONAL;
            }
            return params.cArgs == 1 && V_VT(&params.rgvarg[0]) == VT_BOOL ? S_OK
                                                                           : DISP_E_TYPEMISMATCH;
        }
        if (dispid == kFakeDispidDialogs && (flags & DISPATCH_PROPERTYGET) != 0) {
            if (State().Failing(FakeFault::Dialogs)) {
                return State().faultResult;
            }
            if (result == nullptr) {
                return E_INVALIDARG;
            }
            if (State().Failing(FakeFault::DialogsNotObject)) {
                V_VT(result) = VT_I4;
                V_I4(result) = 42;
                return S_OK;
            }
            return ReturnObject(new FakeDialogs(SharedState(), ApplicationNumber()), result);
        }
        if (dispid == kFakeDispidQuit && (flags & DISPATCH_METHOD) != 0) {
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
};

// Makes a new application for every instance asked for, as starting Excel would.
class FakeClassFactory : public IClassFactory {
public:
    explicit FakeClassFactory(std::shared_ptr<FakeExcelState> state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        ++state_->instancesCreated;
        auto* application = new FakeApplication(state_, ++state_->applications);
        application->AddRef();
        const HRESULT hr = application->QueryInterface(iid, object);
        application->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    std::shared_ptr<FakeExcelState> state_;
    std::atomic<ULONG> references_ = 0;
};

const char* ObjectName(FakeObject object) {
    switch (object) {
        case FakeObject::Application:
            return "Application";
        case FakeObject::Dialogs:
            return "Dialogs";
        case FakeObject::Dialog:
            return "Dialog";
    }
    return "?";
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const FakeCall& call) {
    os << ObjectName(call.object) << '#' << call.application;
    if (!call.name.empty()) {
        os << " GetIDsOfNames(\"" << Utf8FromWide(call.name) << "\")";
    } else {
        os << " Invoke(dispid " << call.dispid << ", flags " << call.flags << ", args [";
        for (const FakeArg& arg : call.args) {
            os << " vt " << arg.vt << "=0x" << std::hex << static_cast<unsigned long>(arg.value)
               << std::dec;
        }
        os << " ], named [";
        for (DISPID named : call.named) {
            os << ' ' << named;
        }
        os << " ])";
    }
    return os << " lcid " << call.lcid;
}

FakeExcel::FakeExcel() : state_(std::make_shared<FakeExcelState>()) {}

FakeExcel::~FakeExcel() {
    if (runningCookie_ != 0) {
        EXPECT_EQ(RevokeActiveObject(runningCookie_, nullptr), S_OK) << "RevokeActiveObject";
    }
    if (classCookie_ != 0) {
        EXPECT_EQ(CoRevokeClassObject(classCookie_), S_OK) << "CoRevokeClassObject";
    }
}

void FakeExcel::RegisterClassObject() {
    auto* factory = new FakeClassFactory(state_);
    factory->AddRef();
    const HRESULT hr = CoRegisterClassObject(kFakeExcelClsid, factory, CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE, &classCookie_);
    factory->Release();
    EXPECT_EQ(hr, S_OK) << "CoRegisterClassObject";
}

int FakeExcel::RegisterRunning() {
    const int number = ++state_->applications;
    auto* application = new FakeApplication(state_, number);
    application->AddRef();
    const HRESULT hr =
        RegisterActiveObject(application, kFakeExcelClsid, ACTIVEOBJECT_STRONG, &runningCookie_);
    application->Release();
    EXPECT_EQ(hr, S_OK) << "RegisterActiveObject";
    return number;
}

void FakeExcel::SetFault(FakeFault fault, HRESULT hr) {
    state_->fault = fault;
    state_->faultResult = hr;
}

const std::vector<FakeCall>& FakeExcel::Calls() const {
    return state_->calls;
}

int FakeExcel::InstancesCreated() const {
    return state_->instancesCreated;
}

LONG FakeExcel::References(FakeObject object) const {
    return state_->references[static_cast<int>(object)];
}

bool FakeExcel::AskedToQuit() const {
    for (const FakeCall& call : state_->calls) {
        if (_wcsicmp(call.name.c_str(), L"Quit") == 0 ||
            (call.name.empty() && call.object == FakeObject::Application &&
             call.dispid == kFakeDispidQuit)) {
            return true;
        }
    }
    return false;
}

int FakeExcel::ErrorStringsHandedOut() const {
    return static_cast<int>(state_->errorStrings.size());
}

int FakeExcel::ErrorStringsAlive() const {
    int alive = 0;
    for (void* block : state_->errorStrings) {
        alive += AllocationSpy::Instance().IsLive(block) ? 1 : 0;
    }
    return alive;
}

}  // namespace lumendock::test
