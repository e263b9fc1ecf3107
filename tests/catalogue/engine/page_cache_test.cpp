// The bounded page cache: holds at most its capacity, drops the least
// recently used page, forgets pages of one file or one page.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <utility>

#include "catalogue/engine/page_cache.h"

namespace taplog {
namespace {

std::vector<uint8_t> PageOf(uint8_t fill) { return std::vector<uint8_t>(512, fill); }

bool Has(PageCache& cache, uint32_t file, uint32_t page, uint8_t fill) {
  uint8_t out[512];
  if (!CachedPage(cache, file, page, out)) return false;
  EXPECT_EQ(out[0], fill);
  EXPECT_EQ(out[511], fill);
  return true;
}

TEST(PageCache, DropsTheLeastRecentlyUsed) {
  PageCache cache;
  ResetPageCache(cache, 8);
  for (uint32_t p = 1; p <= 8; ++p) StorePage(cache, 1, p, PageOf(uint8_t(p)).data());
  EXPECT_TRUE(Has(cache, 1, 1, 1));  // page 1 is now the most recent
  StorePage(cache, 1, 9, PageOf(9).data());
  EXPECT_FALSE(Has(cache, 1, 2, 0));  // page 2 was the oldest
  EXPECT_TRUE(Has(cache, 1, 1, 1));
  EXPECT_TRUE(Has(cache, 1, 9, 9));
  EXPECT_LE(CachedPageCount(cache), 8u);
  StorePage(cache, 1, 9, PageOf(90).data());  // a rewrite replaces the bytes
  EXPECT_TRUE(Has(cache, 1, 9, 90));
  EXPECT_EQ(CachedPageCount(cache), 8u);
}

TEST(PageCache, ForgetsOneFileOrOnePage) {
  PageCache cache;
  ResetPageCache(cache, 16);
  for (uint32_t p = 1; p <= 4; ++p) {
    StorePage(cache, 1, p, PageOf(uint8_t(p)).data());
    StorePage(cache, 2, p, PageOf(uint8_t(10 + p)).data());
  }
  ForgetFile(cache, 1);
  ForgetPage(cache, 2, 3);
  for (uint32_t p = 1; p <= 4; ++p) {
    EXPECT_FALSE(Has(cache, 1, p, 0));
    EXPECT_EQ(Has(cache, 2, p, uint8_t(10 + p)), p != 3);
  }
  // Forgotten slots are used again before anything is dropped.
  for (uint32_t p = 20; p < 33; ++p) StorePage(cache, 3, p, PageOf(uint8_t(p)).data());
  EXPECT_TRUE(Has(cache, 2, 1, 11));
  EXPECT_EQ(CachedPageCount(cache), 16u);
}

TEST(PageCache, BranchPagesOutstayLeaves) {
  PageCache cache;
  ResetPageCache(cache, 32);  // leaves may keep 2 of the 32 slots to themselves
  for (uint32_t p = 1; p <= 24; ++p) StorePage(cache, 1, p, PageOf(uint8_t(p)).data(), true);
  for (uint32_t p = 100; p < 140; ++p) StorePage(cache, 1, p, PageOf(uint8_t(p)).data());
  // A stream of leaves pushed out older leaves, never a branch page.
  for (uint32_t p = 1; p <= 24; ++p) EXPECT_TRUE(Has(cache, 1, p, uint8_t(p))) << p;
  EXPECT_TRUE(Has(cache, 1, 139, 139));
  EXPECT_FALSE(Has(cache, 1, 100, 0));
  // Branch pages give way to each other once leaves are down to their share.
  for (uint32_t p = 200; p < 240; ++p) StorePage(cache, 1, p, PageOf(uint8_t(p)).data(), true);
  EXPECT_FALSE(Has(cache, 1, 1, 0));
  EXPECT_TRUE(Has(cache, 1, 239, 239));
  EXPECT_TRUE(Has(cache, 1, 139, 139));
  EXPECT_EQ(CachedPageCount(cache), 32u);
}

TEST(PageCache, PagesInPlaceAndWhatMayMoveThem) {
  PageCache cache;
  ResetPageCache(cache, 8);
  const uint8_t* stored = StorePage(cache, 1, 5, PageOf(5).data());
  uint64_t changes = cache.changes;
  EXPECT_EQ(FindPage(cache, 1, 5), stored);
  EXPECT_EQ(FindPage(cache, 1, 6), nullptr);
  EXPECT_EQ(cache.changes, changes);  // finding moves nothing
  StorePage(cache, 1, 6, PageOf(6).data());
  EXPECT_GT(cache.changes, changes);
  changes = cache.changes;
  ForgetPage(cache, 1, 6);
  EXPECT_GT(cache.changes, changes);
  // A file's noted position goes with its pages.
  PositionOf(cache, 1).path.push_back({5, 0});
  PositionOf(cache, 2).path.push_back({7, 1});
  ForgetFile(cache, 1);
  EXPECT_TRUE(PositionOf(cache, 1).path.empty());
  EXPECT_EQ(PositionOf(cache, 2).path.size(), 1u);
  EXPECT_EQ(FindPage(cache, 1, 5), nullptr);
}

// Random stores, finds and forgets against a plain map of what was stored
// last: a page found always holds its latest bytes, a page just stored is
// always found, forgotten pages never are, and the count stays in bounds.
TEST(PageCache, RandomUseAgreesWithAMap) {
  PageCache cache;
  ResetPageCache(cache, 24);
  std::map<std::pair<uint32_t, uint32_t>, uint8_t> latest;
  std::mt19937 random(5);
  for (int op = 0; op < 200000; ++op) {
    uint32_t file = 1 + random() % 3, page = 1 + random() % 60;
    uint8_t fill = uint8_t(random());
    switch (random() % 8) {
      case 0:
        ForgetPage(cache, file, page);
        latest.erase({file, page});
        EXPECT_EQ(FindPage(cache, file, page), nullptr);
        break;
      case 1:
        if (random() % 50 == 0) {
          ForgetFile(cache, file);
          for (uint32_t p = 1; p <= 60; ++p) latest.erase({file, p});
        }
        break;
      case 2:
      case 3:
      case 4: {
        const uint8_t* stored = StorePage(cache, file, page, PageOf(fill).data(), fill % 3 == 0);
        latest[{file, page}] = fill;
        ASSERT_EQ(FindPage(cache, file, page), stored);
        break;
      }
      default:
        if (const uint8_t* found = FindPage(cache, file, page)) {
          auto it = latest.find({file, page});
          ASSERT_NE(it, latest.end()) << op;
          ASSERT_EQ(found[0], it->second) << op;
          ASSERT_EQ(found[511], it->second) << op;
        }
    }
    ASSERT_LE(CachedPageCount(cache), 24u);
  }
}

}  // namespace
}  // namespace taplog
