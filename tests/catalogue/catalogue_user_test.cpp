// The catalogue layer driven without any console: what it asks and tells
// reaches a recording CatalogueUser, and a failure comes back to the caller
// as a CatalogueFailure, the catalogue closed by then.
#include "catalogue/catalogue_user.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/catalogue_files.h"
#include "catalogue/record_storage.h"
#include "catalogue/reindex.h"
#include "support/catalogue_fixture.h"

namespace taplog {
namespace {

using namespace taplog::testing;
namespace fs = std::filesystem;

// Everything the layer said, in order: "asked" for the first-run question,
// the notices as they are.
struct RecordingUser : CatalogueUser {
  bool ConfirmCreate() override {
    said.push_back("asked");
    return answer;
  }
  void Notice(const std::string& line) override { said.push_back(line); }
  void Progress(uint64_t done, uint64_t total) override { progress.emplace_back(done, total); }

  bool answer = true;
  std::vector<std::string> said;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
};

// One program's catalogue state, without a console.
struct Quiet {
  Quiet() {
    NameCatalogueFiles(files, "TAPLOG");
    SetSyncWrites(engine, false);
  }
  RecordingUser user;
  TableEngine engine;
  CatalogueFiles files;
};

void Open(Quiet& q) {
  ASSERT_TRUE(CheckDatabaseFiles(q.user, q.engine, q.files));
  OpenDatabaseFiles(q.user, q.engine, q.files);
}

// A closed catalogue of count records.
void MakeCatalogue(int count) {
  Quiet q;
  Open(q);
  for (int n = 1; n <= count; ++n) {
    TapeRecord record = Record(std::to_string(n), "R" + std::to_string(n)).At("0", "A", "1");
    AddRecord(q.engine, q.files, record);
  }
  CloseDatabaseFiles(q.engine, q.files);
}

// Runs step; gives the failure it threw (kind kRefused with no lines when
// it threw none).
CatalogueFailure FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const CatalogueFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << "no failure";
  return {CatalogueFailure::Kind::kRefused, {}, 0};
}

TEST(CatalogueUser, TheFirstRunQuestionIsTheUsersAndNoLeavesNoFile) {
  TempDir dir;
  Quiet declined;
  declined.user.answer = false;
  EXPECT_FALSE(CheckDatabaseFiles(declined.user, declined.engine, declined.files));
  EXPECT_EQ(declined.user.said, std::vector<std::string>{"asked"});
  EXPECT_TRUE(FolderSnapshot().empty());

  Quiet yes;
  Open(yes);
  EXPECT_EQ(yes.user.said, std::vector<std::string>{"asked"});
  EXPECT_EQ(RecordCount(yes.engine, yes.files.tableHandle), 0u);
  CloseDatabaseFiles(yes.engine, yes.files);
  EXPECT_TRUE(fs::exists("TAPLOG3.NDX"));

  Quiet again;  // all four there: nothing asked, nothing said
  Open(again);
  EXPECT_TRUE(again.user.said.empty());
  CloseDatabaseFiles(again.engine, again.files);
}

TEST(CatalogueUser, ARebuildAtTheStartIsANoticeAndAWalkFromNoneToAll) {
  TempDir dir;
  MakeCatalogue(3);
  WriteWholeFile("TAPLOG.RUN", "1");  // a run that died with the catalogue changing
  Quiet q;
  Open(q);
  EXPECT_EQ(q.user.said, std::vector<std::string>{
                             "TAPLOG.DBF was not closed properly: rebuilding its three indexes ..."});
  const std::vector<std::pair<uint64_t, uint64_t>> walk = {{0, 3}, {1, 3}, {2, 3}, {3, 3}};
  EXPECT_EQ(q.user.progress, walk);
  CloseDatabaseFiles(q.engine, q.files);
}

TEST(CatalogueUser, TheReindexTellsItsProgressInBatches) {
  TempDir dir;
  MakeCatalogue(1100);
  Quiet q;
  Open(q);
  TapeRecord current;
  EXPECT_EQ(RebuildDatabase(q.user, q.engine, q.files, current), 1100u);
  const std::vector<std::pair<uint64_t, uint64_t>> walk = {{0, 1100}, {1024, 1100}, {1100, 1100}};
  EXPECT_EQ(q.user.progress, walk);
  CloseDatabaseFiles(q.engine, q.files);
}

TEST(CatalogueUser, AFailureComesBackWithItsLinesTheCatalogueClosed) {
  TempDir dir;
  MakeCatalogue(2);
  fs::remove("TAPLOG1.NDX");
  Quiet q;  // opened without the check, which would ask
  const CatalogueFailure failure = FailureOf([&] { OpenDatabaseFiles(q.user, q.engine, q.files); });
  EXPECT_EQ(failure.kind, CatalogueFailure::Kind::kTableEngine);
  EXPECT_EQ(failure.status, kStatusFileNotFound);
  std::string text;
  ErrorText(kStatusFileNotFound, text);
  const std::vector<std::string> lines = {" Fatal DBF error ",
                                          "Can't Open database INDEX file: TAPLOG1.NDX",
                                          "Table engine error 2", text};
  EXPECT_EQ(failure.lines, lines);
  for (int handle : q.files.indexHandles) EXPECT_EQ(handle, 0);
  EXPECT_EQ(q.files.tableHandle, 0);
  EXPECT_TRUE(q.user.said.empty());
}

TEST(CatalogueUser, AFailedFileOperationLeavesTheMarkerArmed) {
  TempDir dir;
  MakeCatalogue(2);
  Quiet q;
  Open(q);
  fs::create_directory("TAPLOG.TMP");  // the new table cannot be written
  TapeRecord current;
  const CatalogueFailure failure =
      FailureOf([&] { RebuildDatabase(q.user, q.engine, q.files, current); });
  EXPECT_EQ(failure.kind, CatalogueFailure::Kind::kFileOperation);
  ASSERT_EQ(failure.lines.size(), 3u);
  EXPECT_EQ(failure.lines[0], " Fatal DOS error ");
  EXPECT_EQ(failure.lines[1], "Write TAPLOG.TMP during ReIndex.");
  EXPECT_EQ(ReadWholeFile("TAPLOG.RUN"), "1");  // the next start repairs
}

TEST(CatalogueUser, ACatalogueHeldElsewhereIsRefusedInOneLine) {
  TempDir dir;
  MakeCatalogue(1);
  Quiet holder;
  Open(holder);
  Quiet second;
  const CatalogueFailure failure = FailureOf([&] { ClaimCatalogue(second.files); });
  EXPECT_EQ(failure.kind, CatalogueFailure::Kind::kRefused);
  EXPECT_EQ(failure.lines, std::vector<std::string>{"TAPLOG is open in taplog"});
  CloseDatabaseFiles(holder.engine, holder.files);
}

}  // namespace
}  // namespace taplog
