/*
 * Checks the in-memory side of the appointment files: index lines, the search by day, the sort and
 * the fixed 50-byte slots of a day record. The search relies on entries sorted by day, which is
 * the order the sort must produce while keeping each record number with its day.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "scheduler/appfiles.h"

namespace crv {
namespace {

TEST(IndexLines, ParseAndFormat) {
  EXPECT_EQ(IndexLine({33637, 1}), "33637,1\r\n");
  struct {
    const char* line;
    bool ok;
    int32_t day, record;
  } cases[] = {
      {"33637,1", true, 33637, 1},
      {" 33637 , 12 ", true, 33637, 12},
      {"219511,32768", true, 219511, 32768},
      {"33637", false, 0, 0},
      {"", false, 0, 0},
      {",", false, 0, 0},
      {"abc,1", false, 0, 0},
      {"33637,x", false, 0, 0},
      {"33637,1x", false, 0, 0},
      {"-5,1", false, 0, 0},
      {"33637,0", false, 0, 0},
      {"1,2,3", false, 0, 0},
      {"33637;1", false, 0, 0},
      {"3 3637,1", false, 0, 0},
      {"1234567890,1", false, 0, 0},
  };
  for (auto c : cases) {
    // -7 is a value no valid line can give, so it shows whether a refused line wrote to the entry.
    IndexEntry e{-7, -7};
    EXPECT_EQ(ParseIndexLine(c.line, e), c.ok) << '"' << c.line << '"';
    if (c.ok) {
      EXPECT_EQ(e.day, c.day);
      EXPECT_EQ(e.record, c.record);
    } else {
      EXPECT_EQ(e.day, -7) << "a refused line leaves the entry alone";
    }
  }
}

// Days run 10, 13, 16 and so on, so a day plus 1 falls in a gap. Record numbers run downwards from
// n, which exposes a search that returns the position instead of the record. A day not found gives
// 0.
TEST(IndexSearch, FindsEveryEntryAndNothingElse) {
  for (size_t n : {0u, 1u, 2u, 3u, 8u, 33u}) {
    std::vector<IndexEntry> index;
    for (size_t i = 0; i < n; ++i)
      index.push_back({static_cast<int32_t>(10 + 3 * i), static_cast<int32_t>(n - i)});
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(FindRecord(index, index[i].day), index[i].record) << n << " " << i;
      EXPECT_EQ(FindRecord(index, index[i].day + 1), 0);
    }
    EXPECT_EQ(FindRecord(index, 9), 0);
    EXPECT_EQ(FindRecord(index, 0), 0);
  }
}

TEST(IndexSort, SortsByDayKeepingEachRecordWithItsDay) {
  std::mt19937 rng(6);
  for (size_t n : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 100u, 1000u}) {
    std::vector<IndexEntry> index;
    // Multiplying by n and adding i keeps the days distinct, since each leaves remainder i when
    // divided by n. Equal days would have no fixed order to compare. The largest, 199999 * 1000 +
    // 999, still fits in 32 bits.
    for (size_t i = 0; i < n; ++i)
      index.push_back({static_cast<int32_t>(rng() % 200000 * n + i), static_cast<int32_t>(i + 1)});
    auto expected = index;
    std::sort(expected.begin(), expected.end(),
              [](const IndexEntry& a, const IndexEntry& b) { return a.day < b.day; });
    SortIndex(index);
    ASSERT_EQ(index.size(), expected.size());
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(index[i].day, expected[i].day) << n << " at " << i;
      EXPECT_EQ(index[i].record, expected[i].record) << n << " at " << i;
    }
  }
  // The common case: a new day added after days in order, out of place.
  std::vector<IndexEntry> index{{10, 1}, {20, 2}, {30, 3}, {40, 4}, {5, 5}};
  SortIndex(index);
  EXPECT_EQ(index.front().day, 5);
  EXPECT_EQ(index.front().record, 5);
  EXPECT_EQ(index.back().record, 4);
}

TEST(DaySlots, StoredBlankPaddedAndCutTo50) {
  DayRecord day;
  EXPECT_EQ(SlotText(day, 0), std::string(50, ' ')) << "zero bytes show as blanks";
  // Reading the slot must not turn its zero bytes into stored blanks.
  EXPECT_EQ(day.slots[0][0], '\0');
  std::string sixty(60, 'a');
  for (int i = 0; i < 60; ++i) sixty[static_cast<size_t>(i)] = static_cast<char>('A' + i % 26);
  StoreSlot(day, 11, sixty);
  EXPECT_EQ(SlotText(day, 11), sixty.substr(0, 50));
  // A shorter text over a longer one must blank the rest: 18 characters and 32 blanks make 50.
  StoreSlot(day, 11, "Dentist, 2nd floor");
  EXPECT_EQ(SlotText(day, 11), "Dentist, 2nd floor" + std::string(32, ' '));
  // An empty text stores 50 blanks, unlike a slot not yet written, which holds zeros.
  StoreSlot(day, 5, "");
  EXPECT_EQ(std::string(day.slots[5].begin(), day.slots[5].end()), std::string(50, ' '));
}

}  // namespace
}  // namespace crv
