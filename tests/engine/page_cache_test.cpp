// The bounded page cache: holds at most its capacity, drops the least
// recently used page, forgets pages of one file or one page.
#include <gtest/gtest.h>

#include <cstring>

#include "catalogue/page_cache.h"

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

}  // namespace
}  // namespace taplog
