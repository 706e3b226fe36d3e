#pragma once
// Names of parameterised cases: a case's own `name` member.
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

template <class Case> std::string caseName(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.name);
}

} // namespace testsupport
