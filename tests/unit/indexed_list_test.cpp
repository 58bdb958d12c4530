/*
 * Exercises a list reached by index through a cursor that remembers the last position. Seek and At
 * both move that cursor, RemoveAt and Clear place it by their own rules, and it reads -1 when the
 * list is empty. Steps() is a running total, which lets the tests check the cost of a move as well
 * as its outcome. Items reads through At and so moves the cursor, which is why CursorIndex() is
 * compared before it is called.
 */
#include "task/indexed_list.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace axi {
namespace {

std::vector<int> Items(IndexedList<int>& list) {
  std::vector<int> items;
  for (int index = 0; index < list.Count(); ++index) items.push_back(list.At(index));
  return items;
}

class IndexedListTest : public testing::Test {
 protected:
  void Fill(int count) {
    // Filling an empty list puts i * 10 at index i, so a value read back shows which index it came
    // from.
    for (int value = 0; value < count; ++value) list.Append(value * 10);
  }
  IndexedList<int> list;
};

TEST_F(IndexedListTest, AppendKeepsOrderAndPutsTheCursorOnTheFirstItem) {
  EXPECT_EQ(list.CursorIndex(), -1);
  Fill(3);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.CursorIndex(), 0);
  EXPECT_EQ(Items(list), (std::vector<int>{0, 10, 20}));
}

TEST_F(IndexedListTest, SeekAcceptsMinusOneAsTheLastAndRefusesOtherIndicesOutside) {
  EXPECT_FALSE(list.Seek(-1));  // empty
  EXPECT_FALSE(list.Seek(0));
  Fill(4);
  EXPECT_TRUE(list.Seek(-1));
  EXPECT_EQ(list.CursorIndex(), 3);
  // With four items, 4 is the first index past the tail, and -2 shows that -1 is a special case,
  // not the start of counting from the end.
  for (int outside : {-2, 4, 100}) EXPECT_FALSE(list.Seek(outside)) << outside;
  EXPECT_EQ(list.CursorIndex(), 3);  // a failed seek leaves the cursor
}

// Seek starts from the nearest of head, cursor and tail: a scan by increasing index
// costs one step per item, and a jump to either end costs nothing.
TEST_F(IndexedListTest, SeekStartsFromTheNearestOfHeadCursorAndTail) {
  Fill(10);
  struct Case {
    int from;
    int to;
    long long steps;
  };
  const Case cases[] = {
      {5, 6, 1},  // from the cursor
      {5, 0, 0},  // the head
      {5, 9, 0},  // the tail
      {5, 1, 1},  // head (1) beats cursor (4)
      {5, 8, 1},  // tail (1) beats cursor (3)
      {4, 2, 2},  // equal distances to head and cursor: the cursor
      {6, 8, 1},  // tail (1) beats cursor (2)
      {7, 8, 1},  // equal distances to tail and cursor: the cursor
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(list.Seek(c.from));
    // Reading the total here leaves out the steps spent reaching c.from.
    const long long before = list.Steps();
    ASSERT_TRUE(list.Seek(c.to));
    EXPECT_EQ(list.Steps() - before, c.steps) << c.from << " -> " << c.to;
    EXPECT_EQ(list.CursorIndex(), c.to);
    EXPECT_EQ(list.At(c.to), c.to * 10);
  }
  const long long before = list.Steps();
  // At leaves the cursor on the item it read, so indices 1 to 8 cost one step each from the one
  // before; 0 is the head and 9 the tail, both free, which gives 8.
  Items(list);
  EXPECT_EQ(list.Steps() - before, 8) << "one step per item; the last is the tail";
}

TEST_F(IndexedListTest, RemoveAtFollowsTheCursorRules) {
  struct Case {
    const char* what;
    int remove;
    std::vector<int> left;
    int cursor;
  };
  const Case cases[] = {
      {"first: the following item takes index 0", 0, {10, 20, 30, 40}, 0},
      {"middle: the following item takes its index", 2, {0, 10, 30, 40}, 2},
      {"last: the cursor moves back to the new tail", 4, {0, 10, 20, 30}, 3},
      {"-1 is the last", -1, {0, 10, 20, 30}, 3},
  };
  for (const Case& c : cases) {
    IndexedList<int> fresh;
    for (int value = 0; value < 5; ++value) fresh.Append(value * 10);
    ASSERT_TRUE(fresh.RemoveAt(c.remove)) << c.what;
    EXPECT_EQ(fresh.CursorIndex(), c.cursor) << c.what;
    EXPECT_EQ(fresh.Count(), 4) << c.what;
    EXPECT_EQ(Items(fresh), c.left) << c.what;
    fresh.Append(99);  // head and tail still right
    // Four of the five items remain, so 99 must land at index 4; a stale tail would misplace it.
    EXPECT_EQ(fresh.At(4), 99) << c.what;
    EXPECT_EQ(fresh.At(0), c.left.front()) << c.what;
  }
}

TEST_F(IndexedListTest, RemovingTheOnlyItemEmptiesTheListWhateverValidIndexIsGiven) {
  for (int index : {0, -1}) {
    IndexedList<int> one;
    one.Append(7);
    EXPECT_TRUE(one.RemoveAt(index));
    EXPECT_EQ(one.Count(), 0);
    EXPECT_EQ(one.CursorIndex(), -1);
    one.Append(8);  // usable again
    EXPECT_EQ(Items(one), std::vector<int>{8});
  }
}

TEST_F(IndexedListTest, RemoveAtRefusesIndicesOutsideTheList) {
  EXPECT_FALSE(list.RemoveAt(-1));
  EXPECT_FALSE(list.RemoveAt(0));
  Fill(3);
  for (int outside : {-2, 3, 7}) EXPECT_FALSE(list.RemoveAt(outside)) << outside;
  EXPECT_EQ(list.Count(), 3);
}

TEST_F(IndexedListTest, ClearEmptiesTheListAndTheNextAppendStartsAfresh) {
  Fill(5);
  // With the cursor at 3, a position that survived Clear would show in the -1 check and again
  // after the next Append.
  ASSERT_TRUE(list.Seek(3));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.CursorIndex(), -1);
  EXPECT_FALSE(list.Seek(0));
  Fill(2);
  EXPECT_EQ(list.CursorIndex(), 0);
  EXPECT_EQ(Items(list), (std::vector<int>{0, 10}));
}

TEST_F(IndexedListTest, AtOutsideTheListIsReportedWithIndexAndMaximum) {
  Fill(3);
  try {
    list.At(5);
    // FAIL() ends the test if At returns normally; three items make 2 the highest index in the
    // expected message.
    FAIL() << "no exception";
  } catch (const std::out_of_range& failure) {
    EXPECT_STREQ(failure.what(), "Illegal index: 5, Max index: 2");
  }
}

}  // namespace
}  // namespace axi
