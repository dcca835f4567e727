// Names a parameterised case after its `what` text, so that a failure says which row failed.
#pragma once

#include <cctype>
#include <string>

#include <gtest/gtest.h>

namespace lumendock::test {

struct CaseName {
    template <typename P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    }
};

}  // namespace lumendock::test
