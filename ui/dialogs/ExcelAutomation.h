// Microsoft Excel driven through late-bound COM automation: the Test command has Excel show its
// Open dialog, so that the user sees Office's places bar as Office itself draws it.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "base/Errors.h"
#include "base/Handle.h"
#include "shell/ShellServices.h"

namespace lumendock::ui {

// Excel's published identifiers. The application interface is dual; only IDispatch is used, so
// no type library or generated header is needed and any Excel version answers.
inline constexpr CLSID kExcelApplicationClsid = {
    0x00024500, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID kExcelApplicationIid = {
    0x000208D5, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr DISPID kDispidShow = 496;

// An automation call that failed. The caller shows its own message; the text is for diagnostics.
// A server's exception (DISP_E_EXCEPTION) carries the server's own code when it gave one; a
// result that should have been an object but was not carries DISP_E_TYPEMISMATCH.
class OleError : public Exception {
public:
    OleError(std::wstring what, HRESULT hr);
    HRESULT Result() const noexcept { return hr_; }

private:
    HRESULT hr_;
};

// At most one connection to Excel's application object. Excel is never told to quit: the instance
// may be one the user was already working in, and a shown Excel is the user's to close.
class ExcelApplication {
public:
    ExcelApplication() = default;
    ~ExcelApplication();
    ExcelApplication(const ExcelApplication&) = delete;
    ExcelApplication& operator=(const ExcelApplication&) = delete;

    // Nothing when connected; else the running instance, else a new one. Throws OleError.
    void Connect();
    void Disconnect() noexcept;
    bool Connected() const noexcept { return static_cast<bool>(application_); }
    // Null when not connected.
    IDispatch* Application() const noexcept { return application_.get(); }

private:
    UniqueDispatch application_;
};

// Connects, makes Excel visible, shows its built-in Open dialog (returns once the user closes it)
// and disconnects. The first failing step throws OleError and leaves the connection held, so
// that the next run reuses it.
void ShowExcelOpenDialog(ExcelApplication& excel);

}  // namespace lumendock::ui
