#pragma once
// Names the instances of a table-driven test after the label of their case.

#include <gtest/gtest.h>
#include <string>

namespace vt::test {

struct LabelOf {
  template <typename Param>
  std::string operator()(const testing::TestParamInfo<Param>& param) const {
    return std::string(param.param.label);
  }
};

}  // namespace vt::test
