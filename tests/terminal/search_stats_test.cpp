// Search, statistics and the configuration screen on a real terminal, as a
// new user tries them on the demonstration catalogue: taplog in tmux at
// 80 x 25, keys typed one at a time as the program asks for them. Skipped
// where tmux is missing or the build has not made the demonstration files.
#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "tmux_session.h"

namespace taplog {
namespace {

namespace fs = std::filesystem;

const std::string kRunFiles = std::string(TAPLOG_BINARY_DIR) + "/run-files";
// Blue in tmux's 256 colours: the main screen's frames and status row.
const std::string kBlueBackground = "\x1b[48;5;19m";

class SearchStatsTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    if (!fs::exists(kRunFiles + "/SAMPLE.DBF")) GTEST_SKIP() << "no " << kRunFiles;
    for (const auto& entry : fs::directory_iterator(kRunFiles)) {
      fs::copy_file(entry.path(), fs::path(folder_.path()) / entry.path().filename());
    }
    tmux_ = std::make_unique<TmuxSession>(80, 25, folder_.path());
    ASSERT_TRUE(tmux_->started());
  }
  void Start() {
    tmux_->StartProgram(TAPLOG_PROGRAM);
    ASSERT_TRUE(tmux_->WaitFor("<D>emo")) << tmux_->Screen();
    Key("d", "for main Menu");
  }
  // Types one key and waits until the screen shows text.
  void Key(const std::string& key, const std::string& text) {
    tmux_->SendKeys({key});
    ASSERT_TRUE(tmux_->WaitFor(text)) << key << " should show " << text << "\n" << tmux_->Screen();
  }
  std::string Row(int row) {
    const std::string screen = tmux_->Screen();
    size_t at = 0;
    for (int i = 1; i < row && at != std::string::npos; ++i) at = screen.find('\n', at) + 1;
    return screen.substr(at, screen.find('\n', at) - at);
  }

  testing::TempDir folder_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(SearchStatsTerminal, SearchStatisticsAndColourOffForTheNextStart) {
  Start();
  Key("s", "Search for what?");
  tmux_->SendText("alien");
  Key("Enter", "for main Menu");
  ASSERT_TRUE(tmux_->WaitFor("ALIEN ")) << tmux_->Screen();
  EXPECT_NE(Row(3).find("ALIEN "), std::string::npos) << tmux_->Screen();
  Key("s", "Search for what?");
  tmux_->SendKeys({"Enter"});
  ASSERT_TRUE(tmux_->WaitFor("for main Menu"));
  EXPECT_NE(Row(3).find("ALIENS"), std::string::npos) << tmux_->Screen();
  Key("s", "Search for what?");
  tmux_->SendKeys({"M-c"});
  tmux_->SendText("no such film");
  Key("Enter", "End of File! Item Not Found!");
  tmux_->SendKeys({"x"});
  ASSERT_TRUE(tmux_->WaitFor("for main Menu"));
  EXPECT_NE(Row(3).find("ALIENS"), std::string::npos) << tmux_->Screen();

  Key("d", "Statistics");
  Key("s", "Which Statistic?");
  Key("Enter", "(?)unknown");
  EXPECT_NE(Row(1).find("Category"), std::string::npos) << tmux_->Screen();
  Key("Escape", "for main Menu");

  Key("d", "Configuration");
  Key("c", "(ESC) when finished");
  Key("n", "No  ");
  Key("Escape", "for main Menu");
  ASSERT_TRUE(tmux_->WaitFor("for main Menu"));
  EXPECT_EQ(testing::ReadWholeFile(folder_.File("SAMPLE.CFG")).substr(0, 14), "Color is OFF\r\n");
  EXPECT_NE(tmux_->ScreenWithColours().find(kBlueBackground), std::string::npos)
      << "this run keeps its colours";
  tmux_->SendKeys({"q"});
  ASSERT_TRUE(tmux_->WaitFor("rc=0")) << tmux_->Screen();

  Start();
  EXPECT_EQ(tmux_->ScreenWithColours().find(kBlueBackground), std::string::npos)
      << "the next start is in the monochrome scheme";
  tmux_->SendKeys({"q"});
  EXPECT_TRUE(tmux_->WaitForShow("#{alternate_on}", "0"));
}

}  // namespace
}  // namespace taplog
