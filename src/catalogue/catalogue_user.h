// What the catalogue layer asks and tells whoever runs it, and how it gives
// up. The layer paints nothing and ends nothing:
//   - where it must ask or tell the user something (the first-run question,
//     a one-line notice, how far a long walk has come) it calls the
//     CatalogueUser its caller hands in: the program answers on the screen,
//     taplog-tool on its standard error, a test records;
//   - where it cannot go on it takes its own closing steps (what is open is
//     closed, the lock let go, an armed run marker left armed so that the
//     next start rebuilds the indexes) and throws a CatalogueFailure. Only
//     the command layer catches it: the program shows it and ends, the tool
//     reports it and fails the command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace taplog {

// Each call has a default for a caller with nobody to ask: the files are
// created without a question, notices and progress go unseen.
class CatalogueUser {
 public:
  virtual ~CatalogueUser() = default;

  // The first-run question: one or more catalogue files are missing; may
  // they be created? False leaves every file as it is.
  virtual bool ConfirmCreate() { return true; }

  // One line on what the layer is doing ("TAPLOG.DBF was not closed
  // properly: rebuilding its three indexes ...").
  virtual void Notice(const std::string& /*line*/) {}

  // How far a long walk over the table has come: done of total records,
  // told with 0 before the first record, then as the walk goes on (after a
  // record or a batch of them), and with done == total at its end.
  virtual void Progress(uint64_t /*done*/, uint64_t /*total*/) {}
};

// Why the catalogue layer stopped; lines say it as the program shows it.
struct CatalogueFailure {
  enum class Kind {
    // The table engine failed: " Fatal DBF error ", the message, "Table
    // engine error <status>", the engine's text for the status.
    kTableEngine,
    // A file operation failed: " Fatal DOS error ", the message, the text
    // of the file error.
    kFileOperation,
    // The catalogue is not this program's to use (another program has it
    // open, a catalogue name holds no file); said below what is shown.
    kRefused,
    // The folder takes no new files, which the next step needs; nothing was
    // changed. It may come in the middle of a run, so it is said on its own.
    kReadOnlyFolder,
  };
  Kind kind = Kind::kTableEngine;
  std::vector<std::string> lines;
  int status = 0;  // kTableEngine: the engine's status
};

}  // namespace taplog
