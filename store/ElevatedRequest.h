// The request the asker hands to the elevated step: a plan of policy values as a settings file.
#pragma once

#include <string>

#include "store/RegApply.h"

namespace lumendock {

// The plan as the request file lists it, one operation of the file for each of these: the step
// reads the file back as exactly these operations, so that an operation's index in its exit
// code is an index here, counted once. A value's key is named before the value (a value line
// stands in a key's section), and a key line makes its key (except another program's, which the
// importer never makes): where the plan sets or removes a value in a key it has not named, the
// listing names it with a CreateKey (which makes the key should it be absent, as the key line of
// any settings file does).
class ElevatedRequest {
public:
    explicit ElevatedRequest(const SettingsPlan& plan);

    const SettingsPlan& Operations() const { return operations_; }
    // UTF-16LE, regedit's version 5 format.
    std::string FileBytes() const;

private:
    SettingsPlan operations_;
};

}  // namespace lumendock
