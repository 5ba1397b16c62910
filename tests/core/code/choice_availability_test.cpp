// Tests of which choice boxes each pitch leaves open.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "choice_availability.h"

namespace tonarik {
namespace {

struct AvailabilityCase {
  std::int16_t pitchIndex;
  bool semitoneEnabled;
  bool registerEnabled;
};

TEST(ChoiceAvailabilityFor, FollowsThePitch) {
  const AvailabilityCase cases[] = {
      {0, true, true},
      {1, true, true},
      {2, false, true},
      {3, true, true},
      {4, true, true},
      {5, true, true},
      {6, false, true},
      {7, false, false},
      {-1, true, true},
      {8, true, true},
      {std::numeric_limits<std::int16_t>::min(), true, true},
      {std::numeric_limits<std::int16_t>::max(), true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChoiceAvailabilityFor(c.pitchIndex), (ChoiceAvailability{c.semitoneEnabled, c.registerEnabled}))
        << "pitch index " << c.pitchIndex;
  }
}

}  // namespace
}  // namespace tonarik
