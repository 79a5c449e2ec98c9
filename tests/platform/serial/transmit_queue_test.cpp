#include "platform/serial/transmit_queue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/clean_state_test.h"

namespace {

class TransmitQueueTest : public CleanStateTest {};

// Every way of adding and taking, at random, against a string that does the same: the
// storage moves to the front and grows at every fill level, and nothing waiting is lost.
TEST_F(TransmitQueueTest, HoldsWhatAStringWouldThroughEveryMoveAndGrowth) {
  std::mt19937 random(31);
  TransmitQueue queue;
  std::string model;
  char next = 'a';
  auto bytes = [&](std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += next = static_cast<char>(next == 'z' ? 'a' : next + 1);
    return out;
  };
  for (int step = 0; step < 20'000; ++step) {
    switch (random() % 6) {
      case 0: {
        const std::string one = bytes(1);
        queue.Push(one[0]);
        model += one;
        break;
      }
      case 1: {
        const std::string run = bytes(random() % 8 == 0 ? random() % 20'000 : random() % 600);  // now and then a screenful
        queue.Append(run.data(), run.size());
        model += run;
        break;
      }
      case 2: {  // written into its room, fewer than asked for
        const std::size_t asked = random() % 300;
        const std::string run = bytes(asked == 0 ? 0 : random() % asked);
        char* room = queue.Room(asked);
        run.copy(room, run.size());
        queue.Added(run.size());
        model += run;
        break;
      }
      case 3: {
        const std::size_t count = model.empty() ? 0 : random() % (model.size() + 1);
        queue.Consume(count);
        model.erase(0, count);
        break;
      }
      case 4:
        if (random() % 8 == 0) {
          queue.KeepFirst(1);
          model.resize(std::min<std::size_t>(model.size(), 1));
        }
        break;
      case 5:
        if (random() % 50 == 0) {
          queue.Clear();
          model.clear();
        }
        break;
    }
    ASSERT_EQ(queue.size(), model.size()) << "step " << step;
    ASSERT_EQ(queue.empty(), model.empty());
    if (!model.empty()) {
      ASSERT_EQ(std::string(queue.data(), queue.size()), model) << "step " << step;
    }
  }
}

}  // namespace
