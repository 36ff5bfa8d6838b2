// The stroke gesture's rules, played as sequences of press, movement and
// release with what the hot spot touches at each movement.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "scenes/mechanics/StrokeGesture.h"

namespace {

using ovrilla::StrokeGesture;

// One input: 'p' press, 'r' release, or a movement: 's' over the start
// marker, 'e' over the end marker, 'b' over both, '-' over neither. Upper
// case means the cursor is not in the stroke frame.
struct Case {
  const char* name;
  std::string inputs;
  std::vector<int> completions;  // indexes of the inputs that complete a stroke
  int stateAtEnd;
};

TEST(SceneStroke, Sequences) {
  const std::vector<Case> cases = {
      {"complete on the second movement over the end", "ps-ee", {4}, 0},
      {"the first end movement only reaches state 2", "ps-e", {}, 2},
      {"many movements on the way", "ps-----ee", {8}, 0},
      {"a start beside the marker never completes", "p-s-eeee", {}, 0},
      {"only the first movement after the press can start", "p-ssseee", {}, 0},
      {"release before the end starts over", "ps-er-ee", {}, 0},
      {"release after the first end starts over", "ps-eree", {}, 0},
      {"pressing again after a release", "ps-erps-ee", {9}, 0},
      {"start and end together reach state 2 at once", "pbe", {2}, 0},
      {"a press outside the stroke frame does nothing", "Ps-ee", {}, 0},
      {"movements outside the stroke frame do not advance", "psEEee", {5}, 0},
      {"a movement outside the frame still clears the press", "pSsee", {}, 0},
      {"a release outside the stroke frame keeps the state", "ps-eRe", {5}, 0},
      {"two strokes in a row", "ps-eeps-ee", {4, 9}, 0},
  };
  for (const Case& c : cases) {
    StrokeGesture s;
    std::vector<int> completedAt;
    for (size_t i = 0; i < c.inputs.size(); ++i) {
      const char ch = c.inputs[i];
      const bool inFrame = !std::isupper(static_cast<unsigned char>(ch));
      switch (std::tolower(static_cast<unsigned char>(ch))) {
        case 'p': s.press(inFrame); break;
        case 'r': s.release(inFrame); break;
        default: {
          const char m = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
          if (s.move(inFrame, m == 's' || m == 'b', m == 'e' || m == 'b')) {
            EXPECT_EQ(s.state(), 3) << c.name;
            completedAt.push_back(static_cast<int>(i));
            s.reset();  // what the scene does after the stroke's action
          }
          EXPECT_FALSE(s.pressed()) << c.name << ": the press outlived movement " << i;
        }
      }
    }
    EXPECT_EQ(completedAt, c.completions) << c.name;
    EXPECT_EQ(s.state(), c.stateAtEnd) << c.name;
  }
}

}  // namespace
