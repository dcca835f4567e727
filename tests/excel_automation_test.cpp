// The Excel connection and the Open dialog routine against a fake Excel registered in this
// process. The expected calls are spelled out here, dispids and all, so that a wrong one fails.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/FakeExcel.h"
#include "support/ImportPatch.h"
#include "ui/dialogs/ExcelAutomation.h"

namespace lumendock::ui {
namespace {

using test::FakeArg;
using test::FakeCall;
using test::FakeExcel;
using test::FakeFault;
using test::FakeObject;

// What Excel answers for a method that failed.
constexpr HRESULT kExcelError = static_cast<HRESULT>(0x800A03EC);

FakeCall Lookup(int application, const wchar_t* name) {
    FakeCall call;
    call.object = FakeObject::Application;
    call.application = application;
    call.name = name;
    return call;
}

FakeCall Invoke(FakeObject object, int application, DISPID dispid, WORD flags,
                std::vector<FakeArg> args = {}, std::vector<DISPID> named = {}) {
    FakeCall call;
    call.object = object;
    call.application = application;
    call.dispid = dispid;
    call.flags = flags;
    call.args = std::move(args);
    call.named = std::move(named);
    return call;
}

// Everything the routine asks of one application, in order: Visible = True, Dialogs, Item(1)
// and Show with its thirty optional arguments left out.
std::vector<FakeCall> OpenDialogCalls(int application) {
    return {
        Lookup(application, L"Visible"),
        Invoke(FakeObject::Application, application, test::kFakeDispidVisible, DISPATCH_PROPERTYPUT,
               {{VT_BOOL, VARIANT_TRUE}}, {DISPID_PROPERTYPUT}),
        Lookup(application, L"Dialogs"),
        Invoke(FakeObject::Application, application, test::kFakeDispidDialogs,
               DISPATCH_PROPERTYGET),
        Invoke(FakeObject::Dialogs, application, DISPID_VALUE, DISPATCH_PROPERTYGET, {{VT_I4, 1}}),
        Invoke(FakeObject::Dialog, application, test::kFakeDispidShow, DISPATCH_METHOD,
               std::vector<FakeArg>(30, {VT_ERROR, DISP_E_PARAMNOTFOUND})),
    };
}

std::vector<FakeCall> First(std::vector<FakeCall> calls, size_t count) {
    calls.resize(count);
    return calls;
}

// Wine hands a class object registered in this process to CoCreateInstance whether or not the
// caller asks for a local server, so the class context is watched at the call itself: this
// program's import of CoCreateInstance points here while the watch lives.
class ClassContextWatch {
public:
    ClassContextWatch() : patch_("ole32.dll", "CoCreateInstance", reinterpret_cast<void*>(&Watch)) {
        original_ = reinterpret_cast<CreateFunction>(patch_.Original());
    }

    explicit operator bool() const { return static_cast<bool>(patch_); }
    // The class context of every CoCreateInstance for Excel's class, in order.
    static std::vector<DWORD>& Contexts() {
        static std::vector<DWORD> contexts;
        return contexts;
    }

private:
    using CreateFunction = HRESULT(WINAPI*)(REFCLSID, IUnknown*, DWORD, REFIID, void**);

    static HRESULT WINAPI Watch(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                                void** object) {
        if (clsid == test::kFakeExcelClsid) {
            Contexts().push_back(context);
        }
        return original_(clsid, outer, context, iid, object);
    }

    test::ImportPatch patch_;
    static inline CreateFunction original_ = nullptr;
};

void ExpectNoDialogsHeld(const FakeExcel& fake) {
    EXPECT_EQ(fake.References(FakeObject::Dialogs), 0) << "Dialogs collection not released";
    EXPECT_EQ(fake.References(FakeObject::Dialog), 0) << "dialog not released";
}

TEST(ExcelOpenDialog, StartsExcelWhenNoneRunsAndReleasesItAfterwards) {
    FakeExcel fake;
    fake.RegisterClassObject();
    ExcelApplication excel;

    ShowExcelOpenDialog(excel);

    EXPECT_EQ(fake.InstancesCreated(), 1);
    EXPECT_EQ(fake.Calls(), OpenDialogCalls(1));
    EXPECT_FALSE(excel.Connected());
    EXPECT_EQ(excel.Application(), nullptr);
    // Nothing registered holds a created instance: every reference was the routine's.
    EXPECT_EQ(fake.References(FakeObject::Application), 0);
    ExpectNoDialogsHeld(fake);
    EXPECT_FALSE(fake.AskedToQuit());
}

TEST(ExcelOpenDialog, StartsExcelAsALocalServer) {
    FakeExcel fake;
    fake.RegisterClassObject();
    ExcelApplication excel;
    ClassContextWatch watch;
    ASSERT_TRUE(watch) << "no import of CoCreateInstance to watch";
    ClassContextWatch::Contexts().clear();

    excel.Connect();

    // Excel is an out-of-process server.
    EXPECT_EQ(ClassContextWatch::Contexts(),
              std::vector<DWORD>{CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER});
    EXPECT_EQ(fake.InstancesCreated(), 1);
}

TEST(ExcelOpenDialog, UsesTheRunningExcelRatherThanStartingOne) {
    FakeExcel fake;
    fake.RegisterClassObject();
    const int running = fake.RegisterRunning();
    const LONG heldByRegistration = fake.References(FakeObject::Application);
    ExcelApplication excel;

    ShowExcelOpenDialog(excel);

    EXPECT_EQ(fake.InstancesCreated(), 0);
    EXPECT_EQ(fake.Calls(), OpenDialogCalls(running));
    EXPECT_FALSE(excel.Connected());
    EXPECT_EQ(fake.References(FakeObject::Application), heldByRegistration);
    ExpectNoDialogsHeld(fake);
    EXPECT_FALSE(fake.AskedToQuit());
}

TEST(ExcelOpenDialog, WithoutExcelConnectFailsAndHoldsNothing) {
    ExcelApplication excel;
    try {
        excel.Connect();
        ADD_FAILURE() << "Connect succeeded with no Excel registered";
    } catch (const OleError& error) {
        // CoCreateInstance's answer, not the running-object lookup's.
        EXPECT_EQ(error.Result(), REGDB_E_CLASSNOTREG) << error.what();
    }
    EXPECT_FALSE(excel.Connected());
    EXPECT_EQ(excel.Application(), nullptr);
    EXPECT_THROW(ShowExcelOpenDialog(excel), OleError);
    EXPECT_FALSE(excel.Connected());
}

TEST(ExcelOpenDialog, AnObjectThatIsNotExcelsApplicationIsReleasedAndNotHeld) {
    FakeExcel fake;
    fake.RegisterClassObject();
    fake.SetFault(FakeFault::NoApplication);
    ExcelApplication excel;
    try {
        ShowExcelOpenDialog(excel);
        ADD_FAILURE() << "no exception";
    } catch (const OleError& error) {
        EXPECT_EQ(error.Result(), E_NOINTERFACE) << error.what();
    }
    EXPECT_FALSE(excel.Connected());
    EXPECT_EQ(fake.InstancesCreated(), 1);
    EXPECT_EQ(fake.References(FakeObject::Application), 0);
    EXPECT_TRUE(fake.Calls().empty());
}

TEST(ExcelOpenDialog, DestroyingTheWrapperReleasesAHeldConnectionWithoutQuitting) {
    FakeExcel fake;
    fake.RegisterRunning();
    const LONG heldByRegistration = fake.References(FakeObject::Application);
    {
        ExcelApplication excel;
        excel.Connect();
        ASSERT_TRUE(excel.Connected());
        EXPECT_NE(excel.Application(), nullptr);
        EXPECT_EQ(fake.References(FakeObject::Application), heldByRegistration + 1);
    }
    EXPECT_EQ(fake.References(FakeObject::Application), heldByRegistration);
    EXPECT_TRUE(fake.Calls().empty());
    EXPECT_FALSE(fake.AskedToQuit());
}

struct FailingStep {
    const char* what;
    FakeFault fault;
    HRESULT answer;    // what the fake answers at that step
    HRESULT reported;  // what the exception carries
    size_t callsMade;  // of OpenDialogCalls, up to and including the failing one
    int errorStringsHandedOut;
};

const FailingStep kFailingSteps[] = {
    {"visible lookup fails", FakeFault::VisibleLookup, DISP_E_UNKNOWNNAME, DISP_E_UNKNOWNNAME, 1,
     0},
    {"visible put fails", FakeFault::VisiblePut, E_ACCESSDENIED, E_ACCESSDENIED, 2, 0},
    {"dialogs fails", FakeFault::Dialogs, E_OUTOFMEMORY, E_OUTOFMEMORY, 4, 0},
    // A successful call whose result is no object is a failure all the same.
    {"dialogs is a number", FakeFault::DialogsNotObject, S_OK, DISP_E_TYPEMISMATCH, 4, 0},
    {"item fails", FakeFault::Item, DISP_E_BADINDEX, DISP_E_BADINDEX, 5, 0},
    {"item is empty", FakeFault::ItemNotObject, S_OK, DISP_E_TYPEMISMATCH, 5, 0},
    // Invoke answers DISP_E_EXCEPTION; Excel's own code comes in the EXCEPINFO, with three
    // strings that are the caller's to free.
    {"show raises an exception", FakeFault::Show, kExcelError, kExcelError, 6, 3},
};

class ExcelOpenDialogFailure : public ::testing::TestWithParam<FailingStep> {};

TEST_P(ExcelOpenDialogFailure, StopsThereKeepsTheConnectionAndTheNextRunReusesIt) {
    const FailingStep& step = GetParam();
    FakeExcel fake;
    fake.RegisterClassObject();
    fake.SetFault(step.fault, step.answer);
    ExcelApplication excel;

    try {
        ShowExcelOpenDialog(excel);
        ADD_FAILURE() << "no exception";
    } catch (const OleError& error) {
        EXPECT_EQ(error.Result(), step.reported) << error.what();
    }
    EXPECT_EQ(fake.Calls(), First(OpenDialogCalls(1), step.callsMade));
    EXPECT_TRUE(excel.Connected());
    EXPECT_EQ(fake.References(FakeObject::Application), 1) << "only the held connection";
    ExpectNoDialogsHeld(fake);
    EXPECT_EQ(fake.ErrorStringsHandedOut(), step.errorStringsHandedOut);
    EXPECT_EQ(fake.ErrorStringsAlive(), 0) << "EXCEPINFO strings not freed";

    fake.SetFault(FakeFault::None);
    ShowExcelOpenDialog(excel);

    // The same application answers the second run: no second instance was made or looked up.
    std::vector<FakeCall> expected = First(OpenDialogCalls(1), step.callsMade);
    for (const FakeCall& call : OpenDialogCalls(1)) {
        expected.push_back(call);
    }
    EXPECT_EQ(fake.Calls(), expected);
    EXPECT_EQ(fake.InstancesCreated(), 1);
    EXPECT_FALSE(excel.Connected());
    EXPECT_EQ(fake.References(FakeObject::Application), 0);
    ExpectNoDialogsHeld(fake);
    EXPECT_FALSE(fake.AskedToQuit());
}

INSTANTIATE_TEST_SUITE_P(Steps, ExcelOpenDialogFailure, ::testing::ValuesIn(kFailingSteps),
                         test::CaseName{});

}  // namespace
}  // namespace lumendock::ui
