// Files the tests read beyond their own temporary folders: the fixtures kept
// in tests/fixtures (recorded terminal input, the glyph table, tables and
// indexes dBASE itself wrote), and the independent tools that stand beside
// the project in ../shared/tools (check-catalogue, make-foreign-catalogue;
// perl programs over Perl XBase). A plain clone has the fixtures but not the
// tools: a test that needs a tool skips, saying in one line what is missing.
#pragma once

#include <string>

#include <gtest/gtest.h>

namespace taplog::testing {

// tests/fixtures/<relative>.
std::string FixturePath(const std::string& relative);

// ../shared/tools/<name>.
std::string SharedToolPath(const std::string& name);

// Perl with the XBase and XBase::Index modules (libdbd-xbase-perl).
bool PerlXBaseInstalled();

// "" when the shared tool can run here; otherwise one line saying what is
// missing (the tool itself, or Perl XBase).
std::string SharedToolMissing(const std::string& name);

}  // namespace taplog::testing

// Skips the running test when the shared tool cannot run here.
#define TAPLOG_SKIP_WITHOUT_SHARED_TOOL(name)                                           \
  do {                                                                                  \
    const std::string taplogMissingTool = ::taplog::testing::SharedToolMissing(name);   \
    if (!taplogMissingTool.empty()) GTEST_SKIP() << taplogMissingTool;                  \
  } while (false)
