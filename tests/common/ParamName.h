#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace parvex::test {

// Names a parameterised case after its printed parameter (its PrintTo), so that ctest's list
// and a failure both say which row it is.
struct PrintedName {
    template <typename Info> std::string operator()(const Info& info) const {
        std::string name = ::testing::PrintToString(info.param);
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    }
};

} // namespace parvex::test
