// The screen-test driver: a program runs in its own thread until it waits
// for a key with the script used up; the test looks, types on, or stops it.
#include "support/program_driver.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "console/base/program_end.h"
#include "console/screen/keys.h"
#include "support/screen_asserts.h"

namespace taplog {
namespace {

// Echoes each key's code on row 1 until Esc; returns the number of keys.
int EchoKeys(Console& con) {
  PrintAt(con, "ready", 1, 1, 0x1F);
  int keys = 0;
  for (;;) {
    int key = WaitKey(con);
    if (key == kKeyEsc) return keys;
    ++keys;
    PrintAt(con, "key " + std::to_string(key) + "    ", 1, 1, 0x1F);
  }
}

TEST(ProgramDriver, RunsUntilTheProgramWaitsThenTypesOn) {
  ProgramDriver d(EchoKeys);
  ExpectText(d.screen(), 1, 1, "ready", 0x1F);
  d.Type("ab");
  ExpectText(d.screen(), 1, 1, "key 98 ");
  d.Press(kKeyF10);
  ExpectText(d.screen(), 1, 1, "key -68 ");
  EXPECT_FALSE(d.ended());
  d.Press(kKeyEsc);
  EXPECT_EQ(d.WaitEnd(), 3);
  EXPECT_TRUE(d.ended());
}

TEST(ProgramDriver, ProgramEndGivesTheExitCode) {
  ProgramDriver d([](Console& con) -> int {
    WaitKey(con);
    EndProgram(4);
  });
  d.Type("x");
  EXPECT_EQ(d.WaitEnd(), 4);
  EXPECT_EQ(d.exitCode(), 4);
}

TEST(ProgramDriver, StoppingAWaitingProgramJoinsIt) {
  ProgramDriver d(EchoKeys);
  d.WaitIdle();
  d.Stop();
  EXPECT_FALSE(d.ended());
  EXPECT_FALSE(d.exitCode().has_value());
}

TEST(ProgramDriver, StopsAProgramThatSwallowsEveryException) {
  ProgramDriver d([](Console& con) -> int {
    for (;;) {
      try {
        WaitKey(con);
      } catch (...) {
        PrintAt(con, "caught", 2, 1, 7);
      }
      DelayTicks(con, 1);  // the next console call throws again
    }
  });
  d.WaitIdle();
  d.Stop();
  EXPECT_FALSE(d.ended());
}

TEST(ProgramDriver, PollingWithoutWaitingIsBusyNotIdle) {
  // Like a printout that looks for a key between records.
  ProgramDriver d([](Console& con) {
    int records = 0;
    for (; records < 2000 && ReadKey(con) == kNoKey; ++records) {
      if (KeysWaiting(con) != 0 || KeyReady(con) != kNoKey) break;
    }
    PrintAt(con, "printed " + std::to_string(records), 3, 1, 7);
    return IdleReadKey(con) == 'q' ? 0 : 1;
  });
  ExpectText(d.screen(), 3, 1, "printed 2000");
  d.Type("q");
  EXPECT_EQ(d.WaitEnd(), 0);
}

TEST(ProgramDriver, AScriptedKeyStopsABusyPoll) {
  ProgramDriver d([](Console& con) {
    WaitKey(con);
    int records = 0;
    while (ReadKey(con) == kNoKey) ++records;
    return records;
  });
  d.WaitIdle();
  d.Type("gs");               // "g" starts it; "s" is typed at its first look
  EXPECT_EQ(d.WaitEnd(), 0);
}

TEST(ProgramDriver, AltEventsAndTheClock) {
  ProgramDriver d([](Console& con) {
    for (;;) {
      int key = IdleReadKey(con);
      PrintAt(con, AltHeld(con) ? "ALT" : "   ", 1, 1, 7);
      if (key == 'q') return 0;
      if (key == 't') PlayTune(con, 6);
    }
  });
  d.AltDown();
  ExpectText(d.screen(), 1, 1, "ALT");
  d.AltUp();
  ExpectText(d.screen(), 1, 1, "   ");
  d.Type("t");
  d.WaitIdle();
  ASSERT_EQ(d.backend().sounds.size(), 1u);
  EXPECT_EQ(d.backend().sounds[0].tune, 6);
  EXPECT_EQ(d.backend().tick, 0);  // the tune takes no time from the program
  d.Type("q");
  EXPECT_EQ(d.WaitEnd(), 0);
}

TEST(ProgramDriver, TypeAheadIsDiscardedByWaitKey) {
  ProgramDriver d(EchoKeys);
  d.WaitIdle();
  d.TypeAhead("abc").Type("d");
  ExpectText(d.screen(), 1, 1, "key 100");
  d.Stop();
}

TEST(ProgramDriver, ReportsAProgramThatNeverWaits) {
  EXPECT_NONFATAL_FAILURE(
      {
        ProgramDriver d(
            [](Console& con) {
              for (;;) ReadKey(con);
              return 0;
            },
            1);
        d.WaitIdle();
      },
      "neither waited for a key nor ended");
}

TEST(ProgramDriver, ReportsAnExceptionThatEscapesTheProgram) {
  EXPECT_NONFATAL_FAILURE(
      {
        ProgramDriver d([](Console&) -> int { throw std::runtime_error("disk on fire"); });
        d.WaitIdle();
      },
      "disk on fire");
}

}  // namespace
}  // namespace taplog
