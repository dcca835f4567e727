// Names a parameterised case after its `what` text, so that a failure says which row failed.
#pragma once

#include <cctype>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

namespace lumendock::test {

// A `what` text as a test name may have it.
inline std::string CaseIdentifier(const char* what) {
    std::string name;
    for (const char* p = what; *p != '\0'; ++p) {
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    }
    return name;
}

struct CaseName {
    template <typename P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return CaseIdentifier(info.param.what);
    }
};

// A case of two tables crossed (::testing::Combine), named after both rows.
struct CrossedCaseName {
    template <typename P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return CaseIdentifier(std::get<0>(info.param).what) + "__" +
               CaseIdentifier(std::get<1>(info.param).what);
    }
};

}  // namespace lumendock::test
