/*
 * Builds paths under the two directories given as build macros, and finds out whether a shared
 * tool can run.
 */
#include "support/outside_files.h"

#include <unistd.h>

#include <cstdlib>

namespace taplog::testing {

std::string FixturePath(const std::string& relative) {
  return std::string(TAPLOG_SOURCE_DIR) + "/tests/fixtures/" + relative;
}

std::string SharedToolPath(const std::string& name) {
  return std::string(TAPLOG_SHARED_DIR) + "/tools/" + name;
}

bool PerlXBaseInstalled() {
  // The static keeps the first answer for the whole test run, so Perl is started at most once.
  static const bool installed =
      std::system("perl -MXBase -MXBase::Index -e 1 >/dev/null 2>&1") == 0;
  return installed;
}

std::string SharedToolMissing(const std::string& name) {
  const std::string path = SharedToolPath(name);
  // The tool is tested first; without it Perl is not started.
  if (access(path.c_str(), X_OK) != 0) return "needs " + path + " (not found beside the project)";
  if (!PerlXBaseInstalled()) return "needs perl XBase (libdbd-xbase-perl), not installed";
  return "";
}

}  // namespace taplog::testing
