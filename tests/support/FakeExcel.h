// A stand-in for Microsoft Excel inside the test process: an application object registered under
// Excel's class (so that starting Excel makes a new one) and, on request, as the running instance.
// It records every call made on the application, its Dialogs collection and the dialogs, counts
// the references held on them, and fails the step it is told to.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace lumendock::test {

enum class FakeObject { Application, Dialogs, Dialog };

// The step that fails, and how. The HRESULT given with the fault is what the step answers; for
// Show it is the code inside the EXCEPINFO that comes with DISP_E_EXCEPTION.
enum class FakeFault {
    None,
    VisibleLookup,     // GetIDsOfNames("Visible")
    VisiblePut,        // Visible = True
    Dialogs,           // the Dialogs property
    DialogsNotObject,  // Dialogs succeeds with a number instead of an object
    Item,              // Dialogs.Item(1)
    ItemNotObject,     // Item succeeds with nothing in it
    Show,              // Dialog.Show raises an exception with source, description and help file
    NoApplication,     // QueryInterface for Excel's application interface answers E_NOINTERFACE
};

// Excel's class, which the fake registers. Spelled out here rather than taken from the program,
// so that a wrong identifier there fails.
inline constexpr CLSID kFakeExcelClsid = {
    0x00024500, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The dispids the fake answers; those of Excel's own objects.
inline constexpr DISPID kFakeDispidVisible = 558;
inline constexpr DISPID kFakeDispidDialogs = 761;
inline constexpr DISPID kFakeDispidQuit = 302;
inline constexpr DISPID kFakeDispidShow = 496;  // Dialog.Show

// One argument as received: value is boolVal, lVal or scode by vt, 0 for anything else.
struct FakeArg {
    VARTYPE vt = VT_EMPTY;
    LONG value = 0;
    bool operator==(const FakeArg&) const = default;
};

struct FakeCall {
    FakeObject object = FakeObject::Application;
    int application = 0;             // the application the object belongs to, numbered from 1
    std::wstring name;               // GetIDsOfNames: the name asked for; empty for Invoke
    DISPID dispid = DISPID_UNKNOWN;  // Invoke only
    WORD flags = 0;                  // Invoke only
    LCID lcid = 0;
    std::vector<FakeArg> args;  // as in rgvarg: the last argument first
    std::vector<DISPID> named;
    bool operator==(const FakeCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const FakeCall& call);

struct FakeExcelState;

class FakeExcel {
public:
    FakeExcel();
    // Revokes both registrations.
    ~FakeExcel();
    FakeExcel(const FakeExcel&) = delete;
    FakeExcel& operator=(const FakeExcel&) = delete;

    // Registers the class factory under Excel's class: each instance made is a new application.
    void RegisterClassObject();
    // A new application registered as Excel's running instance; returns its number.
    int RegisterRunning();

    void SetFault(FakeFault fault, HRESULT hr = E_FAIL);

    const std::vector<FakeCall>& Calls() const;
    // Applications the class factory made.
    int InstancesCreated() const;
    // References held on all objects of the kind, by anyone: the caller and COM's registrations.
    LONG References(FakeObject object) const;
    bool AskedToQuit() const;
    // The strings handed out with Show's exception, and how many of them nobody has freed.
    int ErrorStringsHandedOut() const;
    int ErrorStringsAlive() const;

private:
    std::shared_ptr<FakeExcelState> state_;
    DWORD classCookie_ = 0;
    DWORD runningCookie_ = 0;
};

}  // namespace lumendock::test
