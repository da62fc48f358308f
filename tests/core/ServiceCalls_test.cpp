#include <gtest/gtest.h>

#include <string>

#include "client/src/core/ServiceCalls.h"

namespace {

// A flood of calls keeps the last thousand lines in order, and a reader sees
// every change; 200,000 calls once took seconds when each moved the whole log.
TEST(ServiceCalls, KeepsTheLastThousandInOrderThroughAFlood) {
  ClearServiceCalls();
  RecordServiceCall("first");
  ASSERT_EQ(ServiceCalls().size(), 1u);
  EXPECT_EQ(ServiceCalls()[0], "first");
  for (int i = 0; i < 200000; ++i) RecordServiceCall("call %d", i);
  const std::vector<std::string>& calls = ServiceCalls();
  ASSERT_EQ(calls.size(), 1000u);
  EXPECT_EQ(calls.front(), "call 199000");
  EXPECT_EQ(calls.back(), "call 199999");
  EXPECT_EQ(CountServiceCalls("first"), 0);
  EXPECT_EQ(CountServiceCalls("call 199500"), 1);
  RecordServiceCall("last");
  EXPECT_EQ(ServiceCalls().back(), "last");
  EXPECT_EQ(ServiceCalls().front(), "call 199001");
  ClearServiceCalls();
  EXPECT_TRUE(ServiceCalls().empty());
  EXPECT_EQ(CountServiceCalls("last"), 0);
}

}  // namespace
