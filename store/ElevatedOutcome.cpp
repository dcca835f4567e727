#include "store/ElevatedOutcome.h"

#include <iterator>
#include <optional>

#include "base/Errors.h"
#include "base/Text.h"
#include "store/SettingsKeys.h"

namespace lumendock {

namespace {

using Kind = ElevatedOutcome::Kind;
using OperationKind = RegOperation::Kind;

// The exit code's fields (see ExitCodeOf in the header).
constexpr DWORD kHighBits = 0xC0000000;
constexpr int kKindShift = 28;
constexpr DWORD kKindField = 0x3;
constexpr DWORD kRefusedKind = 1;
constexpr DWORD kRegistryRefusedKind = 2;
constexpr DWORD kLeftPartlyChangedKind = 3;
constexpr int kCauseShift = 24;
constexpr DWORD kCauseField = 0xF;
constexpr DWORD kDetailField = 0xFFFFFF;
constexpr int kOperationShift = 16;
constexpr DWORD kOperationField = 0xFFF;
constexpr DWORD kErrorField = 0xFFFF;
static_assert(kMaxRequestOperations == kOperationField);

// Which field of the outcome a refusal's detail is.
enum class Detail { None, Error, Line, Operation };

struct CauseRow {
    RefusalCause cause;
    Detail detail;
    const wchar_t* text;  // what the asker says; the detail, or the system's reason, follows
};

// By the causes' numbers in the exit code, 1 on.
constexpr CauseRow kCauses[] = {
    {RefusalCause::BadArguments, Detail::None, L"It was not given a user and a request file."},
    {RefusalCause::MalformedSid, Detail::Error, L"The user's security identifier is malformed"},
    {RefusalCause::NoHive, Detail::Error, L"The user's registry hive could not be opened"},
    {RefusalCause::Unreadable, Detail::Error, L"The request could not be read"},
    {RefusalCause::NotImportable, Detail::Line,
     L"The request is not a settings file the import takes"},
    {RefusalCause::NotPolicy, Detail::Operation, L"The request holds more than the policy values"},
    {RefusalCause::TooLong, Detail::None,
     L"The request holds more changes than the step can number."},
};

const CauseRow* RowOf(RefusalCause cause) {
    for (const CauseRow& row : kCauses) {
        if (row.cause == cause) {
            return &row;
        }
    }
    return nullptr;
}

DWORD NumberOf(const CauseRow& row) {
    return static_cast<DWORD>(&row - kCauses) + 1;
}

// A count past the field is the field's last value; an error that does not fit is none.
DWORD Clamped(size_t value, DWORD field) {
    return value < field ? static_cast<DWORD>(value) : field;
}
DWORD ErrorFitting(LONG error, DWORD field) {
    return error > 0 && static_cast<DWORD>(error) <= field ? static_cast<DWORD>(error) : 0;
}

DWORD RefusalCode(const ElevatedOutcome& outcome) {
    const CauseRow* row = RowOf(outcome.cause);
    if (row == nullptr) {
        row = RowOf(RefusalCause::BadArguments);  // a refusal without a cause: none better known
    }
    DWORD detail = 0;
    switch (row->detail) {
        case Detail::None:
            break;
        case Detail::Error:
            detail = ErrorFitting(outcome.error, kDetailField);
            break;
        case Detail::Line:
            detail = Clamped(outcome.line, kDetailField);
            break;
        case Detail::Operation:
            detail = Clamped(outcome.operation, kDetailField);
            break;
    }
    return kRefusedKind << kKindShift | NumberOf(*row) << kCauseShift | detail;
}

ElevatedOutcome UnknownEnd(DWORD exitCode) {
    return {Kind::LeftPartlyChanged, kUnknownOperation, static_cast<LONG>(exitCode)};
}

// Nothing for a code the step never gives.
std::optional<ElevatedOutcome> RefusalOf(DWORD exitCode) {
    const DWORD number = (exitCode >> kCauseShift) & kCauseField;
    if (number == 0 || number > std::size(kCauses)) {
        return std::nullopt;
    }
    const CauseRow& row = kCauses[number - 1];
    const DWORD detail = exitCode & kDetailField;
    ElevatedOutcome outcome{.kind = Kind::Refused, .cause = row.cause};
    switch (row.detail) {
        case Detail::None:
            if (detail != 0) {
                return std::nullopt;
            }
            break;
        case Detail::Error:
            outcome.error = static_cast<LONG>(detail);
            break;
        case Detail::Line:
            outcome.line = detail;
            break;
        case Detail::Operation:
            outcome.operation = detail;
            break;
    }
    return outcome;
}

std::wstring WithReason(std::wstring text, LONG error) {
    if (error != ERROR_SUCCESS) {
        text += L"\r\n" + SystemErrorText(static_cast<unsigned long>(error));
    }
    return text;
}

std::wstring SetFailed(const std::wstring& name) {
    return RegistryFailureText(RegistryOperation::Write, name);
}

// "The elevated step refused the request: nothing was changed." and the cause on a line of its
// own, with its detail.
std::wstring RefusalText(const SettingsPlan& operations, const ElevatedOutcome& outcome) {
    std::wstring text = L"The elevated step refused the request: nothing was changed.";
    const CauseRow* row = RowOf(outcome.cause);
    if (row == nullptr) {
        return text;
    }
    text += L"\r\n";
    text += row->text;
    switch (row->detail) {
        case Detail::None:
            break;
        case Detail::Error:
            text += outcome.error != ERROR_SUCCESS
                        ? L": " + SystemErrorText(static_cast<unsigned long>(outcome.error))
                        : L".";
            break;
        case Detail::Line:
            text += outcome.line > 0 ? L" (line " + DecimalText(outcome.line) + L")." : L".";
            break;
        case Detail::Operation:
            text += outcome.operation < operations.size()
                        ? L": " + std::wstring(kCurrentUserRoot) + L'\\' +
                              operations[outcome.operation].key + L"."
                        : L".";
            break;
    }
    return text;
}

}  // namespace

DWORD ExitCodeOf(const ElevatedOutcome& outcome) {
    DWORD kind = 0;
    switch (outcome.kind) {
        case Kind::Applied:
            return 0;
        case Kind::Refused:
            return RefusalCode(outcome);
        case Kind::RegistryRefused:
            kind = kRegistryRefusedKind;
            break;
        case Kind::LeftPartlyChanged:
            kind = kLeftPartlyChangedKind;
            break;
    }
    return kind << kKindShift | Clamped(outcome.operation, kOperationField) << kOperationShift |
           ErrorFitting(outcome.error, kErrorField);
}

ElevatedOutcome OutcomeOf(DWORD exitCode) {
    if (exitCode == 0) {
        return {Kind::Applied, 0, ERROR_SUCCESS};
    }
    const DWORD kind = (exitCode >> kKindShift) & kKindField;
    if ((exitCode & kHighBits) != 0 || kind == 0) {
        // Not a code the step gives: it ended some other way, at a point nobody knows.
        return UnknownEnd(exitCode);
    }
    if (kind == kRefusedKind) {
        return RefusalOf(exitCode).value_or(UnknownEnd(exitCode));
    }
    return {kind == kLeftPartlyChangedKind ? Kind::LeftPartlyChanged : Kind::RegistryRefused,
            (exitCode >> kOperationShift) & kOperationField,
            static_cast<LONG>(exitCode & kErrorField)};
}

std::wstring DescribeElevatedFailure(const ElevatedRequest& request,
                                     const ElevatedOutcome& outcome) {
    const SettingsPlan& plan = request.Operations();
    if (outcome.kind == Kind::Applied) {
        return {};
    }
    if (outcome.kind == Kind::Refused) {
        return RefusalText(plan, outcome);
    }
    if (outcome.operation >= plan.size()) {
        return L"The elevated step ended unexpectedly (exit code " +
               DecimalText(static_cast<DWORD>(outcome.error)) +
               L").\r\nThe registry may be left partly changed.";
    }
    const RegOperation& op = plan[outcome.operation];
    std::wstring text;
    if (op.kind == OperationKind::RemoveKey) {
        text = KeyRemovalRefusal(op.key, outcome.error);
    } else if (op.kind == OperationKind::CreateKey) {
        // The user knows a key by the first value Save writes (or removes) in it.
        for (size_t i = outcome.operation + 1; i < plan.size() && text.empty(); ++i) {
            if (plan[i].kind != OperationKind::RemoveKey &&
                plan[i].kind != OperationKind::CreateKey && SameRegistryName(plan[i].key, op.key)) {
                text = WithReason(SetFailed(plan[i].name), outcome.error);
            }
        }
        if (text.empty()) {
            text = KeyCreationRefusal(op.key, outcome.error);
        }
    } else {
        text = WithReason(SetFailed(op.name), outcome.error);
    }
    if (outcome.kind == Kind::LeftPartlyChanged) {
        text += L"\r\nThe registry is left partly changed.";
    }
    return text;
}

}  // namespace lumendock
