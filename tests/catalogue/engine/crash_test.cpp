// A child process changes a catalogue through the engine and is killed with
// SIGKILL at random moments, many times over. Before each change it tells the
// parent what it is about to write, and after the engine returned, that it is
// done. After each kill the parent opens the files: the table opens, every
// confirmed record is there (or, for the change that was under way, either
// its old or its new image, never a mix: a kill can cut a write short at a
// page boundary, which the redo journal mends), and the indexes open and walk
// without harm. The torn writes are rare; run it many times side by side
// under load to meet them.
#include <gtest/gtest.h>
#include <signal.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "catalogue/engine/table_engine.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace taplog {
namespace {

using namespace taplog::testing;

// One message on the pipe: 'I' (about to write image to record, 0 = append)
// or 'D' (done; record is the number written); 'T' (about to cut the table
// to record records) or 'C' (cut done). Small enough to be written
// atomically.
struct Message {
  char kind;
  uint32_t record;
  char image[kRecordLength];
};
static_assert(sizeof(Message) < PIPE_BUF, "pipe writes must be atomic");

void Send(int fd, char kind, uint32_t record, const std::string& image) {
  Message m{};
  m.kind = kind;
  m.record = record;
  std::memcpy(m.image, image.data(), std::min(image.size(), sizeof m.image));
  if (write(fd, &m, sizeof m) != sizeof m) _exit(3);
}

// Rebuilds the three indexes from the table, as the catalogue layer does after
// an unclean end.
void RebuildIndexes(TableEngine& engine, CatalogueHandles& h, const std::vector<TapeRecord>& all) {
  int status;
  for (int i = 0; i < 3; ++i) {
    int unique = 0, type = 0, length = kCatalogueIndexes[i].keyLength;
    std::string expression = kCatalogueIndexes[i].expression;
    OpenIndex(engine, h.index[i], status, "CAT" + std::to_string(i + 1) + ".NDX", 3, unique,
              expression, length, type, kCreateIndex);
    if (status != 0) _exit(4);
    std::string keys;
    std::vector<uint32_t> records;
    for (size_t r = 0; r < all.size(); ++r) {
      if (all[r].Deleted()) continue;
      keys += CatalogueKey(all[r], i);
      records.push_back(uint32_t(r + 1));
    }
    SortIndexEntries(keys, records, length);
    BuildIndex(engine, h.index[i], status, keys, records);
    if (status != 0) _exit(5);
  }
}

[[noreturn]] void RunChild(int fd, unsigned seed) {
  TableEngine engine;
  SetSyncWrites(engine, false);  // a killed process loses nothing it wrote
  int status;
  CatalogueHandles h;
  OpenTable(engine, h.table, status, "CAT.DBF", 3, kOpenExisting);
  if (status != 0) _exit(2);
  std::vector<TapeRecord> all(RecordCount(engine, h.table));
  for (uint32_t r = 1; r <= all.size(); ++r) {
    std::string image;
    ReadRecord(engine, h.table, status, r, image);
    if (status != 0) _exit(2);
    all[r - 1].SetImage(image);
  }
  RebuildIndexes(engine, h, all);
  std::mt19937 random(seed);
  for (int op = 0;; ++op) {
    if (all.size() > 3 && random() % 100 == 0) {
      // Now and then drop the last records, as the re-index does.
      uint32_t keep = uint32_t(all.size() - 1 - random() % 3);
      Send(fd, 'T', keep, "");
      TruncateTable(engine, h.table, status, keep);
      if (status != 0) _exit(7);
      Send(fd, 'C', keep, "");
      all.resize(keep);
      RebuildIndexes(engine, h, all);
      continue;
    }
    int kind = int(random() % 10);
    uint32_t target = all.empty() || kind < 5 ? 0 : 1 + uint32_t(random() % all.size());
    TapeRecord now = Record(std::to_string(random() % 500), "TITLE " + std::to_string(op))
                         .At("0", "CAB" + std::to_string(random() % 9), "1");
    if (target != 0 && kind >= 8) {
      now = all[target - 1];
      now.bytes[0] = '*';
    }
    Send(fd, 'I', target, now.Image());
    uint32_t number = target;
    WriteRecord(engine, h.table, status, number, now.Image());
    if (status != 0) _exit(6);
    Send(fd, 'D', number, now.Image());
    // Index upkeep; its statuses do not matter here (the indexes are rebuilt).
    for (int i = 0; i < 3; ++i) {
      if (target != 0 && !all[target - 1].Deleted())
        DeleteKey(engine, h.index[i], status, CatalogueKey(all[target - 1], i), target);
      if (!now.Deleted()) AddKey(engine, h.index[i], status, CatalogueKey(now, i), number);
    }
    if (target == 0)
      all.push_back(now);
    else
      all[target - 1] = now;
  }
}

// Where a stored record differs from what it should hold: the byte ranges
// against the confirmed image and the change under way, and where the record
// starts within its 4096-byte page (a torn write splits at a page boundary).
std::string Mismatch(const std::string& stored, const std::string& confirmed,
                     const std::optional<Message>& underWay, uint32_t number) {
  auto range = [&](const std::string& other) {
    size_t first = 0, last = std::min(other.size(), stored.size());
    while (first < last && other[first] == stored[first]) ++first;
    while (last > first && other[last - 1] == stored[last - 1]) --last;
    return first == last ? std::string("none")
                         : std::to_string(first) + ".." + std::to_string(last - 1);
  };
  std::string text = "differs from the confirmed image at " + range(confirmed);
  if (underWay && underWay->kind == 'I' && underWay->record == number)
    text += ", from the change under way at " +
            range(std::string(underWay->image, kRecordLength));
  return text + "; record starts at page offset " +
         std::to_string((897 + uint64_t(number - 1) * kRecordLength) % 4096);
}

struct Parent {
  std::map<uint32_t, std::string> confirmed;
  std::optional<Message> underWay;

  void Take(const Message& m) {
    if (m.kind == 'I' || m.kind == 'T') {
      underWay = m;
    } else if (m.kind == 'C') {
      confirmed.erase(confirmed.upper_bound(m.record), confirmed.end());
      underWay.reset();
    } else {
      confirmed[m.record] = std::string(m.image, kRecordLength);
      underWay.reset();
    }
  }
  // Records a cut under way may have taken.
  bool MayBeCut(uint32_t record) const {
    return underWay && underWay->kind == 'T' && record > underWay->record;
  }
};

TEST(CrashTest, KilledAtRandomMomentsLosesNothingConfirmed) {
  TempDir dir;
  {
    TableEngine engine;
    CatalogueHandles h = CreateCatalogue(engine, "CAT");
    CloseCatalogue(engine, h);
  }
  Parent parent;
  std::mt19937 random(2024);
  const int kKills = 60;
  for (int round = 0; round < kKills; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      RunChild(fds[1], 1000 + round);
    }
    close(fds[1]);
    // Let the child confirm a random number of changes, then kill it; it is
    // running ahead of the pipe, so the kill lands anywhere in its work.
    int wanted = int(random() % 200), done = 0;
    Message m;
    while (done < wanted && read(fds[0], &m, sizeof m) == sizeof m) {
      parent.Take(m);
      done += m.kind == 'D';
    }
    kill(child, SIGKILL);
    int waitStatus = 0;
    waitpid(child, &waitStatus, 0);
    ASSERT_TRUE(WIFSIGNALED(waitStatus)) << "child ended by itself: " << WEXITSTATUS(waitStatus);
    while (read(fds[0], &m, sizeof m) == sizeof m) parent.Take(m);
    close(fds[0]);

    TableEngine engine;
    int status, t = 0;
    OpenTable(engine, t, status, "CAT.DBF", 3, kOpenExisting);
    ASSERT_EQ(status, 0) << "round " << round;
    // Opening finished an overwrite the kill cut short, or dropped its entry.
    ASSERT_NE(access("CAT.DBF.JNL", F_OK), 0) << "round " << round;
    uint32_t count = RecordCount(engine, t);
    if (parent.underWay && parent.underWay->kind == 'T' && count == parent.underWay->record) {
      Message cut = *parent.underWay;
      cut.kind = 'C';
      parent.Take(cut);  // the cut under way did land
    }
    for (auto& [number, image] : parent.confirmed) {
      if (parent.MayBeCut(number) && number > count) continue;
      ASSERT_LE(number, count) << "round " << round;
      std::string stored;
      ReadRecord(engine, t, status, number, stored);
      ASSERT_EQ(status, 0);
      bool underWay = parent.underWay && parent.underWay->kind == 'I' &&
                      parent.underWay->record == number &&
                      stored == std::string(parent.underWay->image, kRecordLength);
      ASSERT_TRUE(stored == image || underWay)
          << "round " << round << " record " << number << ": "
          << Mismatch(stored, image, parent.underWay, number);
      if (underWay) image = stored;  // the change under way did land
    }
    parent.underWay.reset();
    CloseTable(engine, t, status, kCloseNoRewrite);
    // The indexes open (or give a status) and a walk ends.
    for (int i = 0; i < 3; ++i) {
      int h = 0, unique, type, length;
      std::string expression;
      OpenIndex(engine, h, status, "CAT" + std::to_string(i + 1) + ".NDX", 3, unique, expression,
                length, type, kOpenIndexExisting);
      if (status != 0) {
        EXPECT_EQ(status, kStatusNotNdx);
        continue;
      }
      std::string key;
      uint32_t record;
      PositionIndex(engine, h, status, key, record, PositionMode::FIRST);
      for (uint32_t steps = 0; status == 0 && steps <= count + 1; ++steps)
        PositionIndex(engine, h, status, key, record, PositionMode::NEXT);
      EXPECT_TRUE(status == kStatusEndOfIndex || status == kStatusIndexCorrupt) << status;
      CloseIndex(engine, h, status);
    }
  }
  EXPECT_GT(parent.confirmed.size(), 100u);
}

}  // namespace
}  // namespace taplog
