// A change of the policy values handed to an elevated instance of the program, which writes it
// into the hive of the user who asked (HKEY_USERS\SID), never into its own HKEY_CURRENT_USER.
//   The asker (ui/frame/Commands.cpp, ApplyWithApproval): the plan (store/SettingsPlans, or an
//     import's policy values) becomes the request, its operations listed as the file lists them
//     (store/ElevatedRequest); shell/Elevation writes the file into the user's temporary folder,
//     starts `Lumendock.exe /apply-for SID FILE` with the verb "runas" (the SID from
//     store/UserSid) and waits for its exit code.
//   The elevated step (cli/CommandLine.cpp hands `/apply-for` to ApplyForUser below): reads the
//     request, checks it as the importer does and for policy values only, applies it all or
//     nothing below HKEY_USERS\SID (store/RegApply) and ends with an exit code
//     (store/ElevatedOutcome: its layout, one code per outcome and per cause of a refusal).
//   The asker again: the exit code read back as the outcome, and the outcome worded for the user
//     (DescribeElevatedFailure, store/ElevatedOutcome), naming the request's operation by the
//     index the step gave.
#pragma once

#include <string>

#include "store/ElevatedOutcome.h"
#include "store/ElevatedRequest.h"

namespace lumendock {

// The option of the elevated step; no window, no message box, no console text.
inline constexpr wchar_t kApplyForOption[] = L"apply-for";

// The elevated side: reads the request at path, checks it as the importer does, and applies it
// all or nothing below HKEY_USERS\sid. Refuses (each with its cause) a malformed SID or one whose
// hive will not open, a request that cannot be read, that the importer refuses, that holds
// anything but the policy values (Office places, navigation pane roots: the user's own keys,
// which need no approval) or more operations than the exit code can number. Writes nothing
// anywhere else. Returns the exit code.
DWORD ApplyForUser(const std::wstring& sid, const std::wstring& path);

}  // namespace lumendock
