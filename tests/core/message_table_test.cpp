/*
 * Checks the title text for a message of warning kind.
 */
#include <gtest/gtest.h>

#include "core/front_end.h"

TEST(MessageTitle, NamesEachKind) {
  EXPECT_EQ(vt::core::MessageTitle(vt::core::MessageKind::Warning), QStringLiteral("Warning"));
}
