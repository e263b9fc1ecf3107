// Runs a step of a test in a child process and hands back the text it gave:
// for what only a process of its own can meet. The child may first give up
// root, so that file permissions bind as they do for a normal user (the
// folder and what is in it then belong to nobody, and the child runs as
// nobody), and may limit the size of the files it writes, so that writing
// fails as on a full disk. The parent waits for it.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <random>
#include <string>

namespace taplog::testing {

struct ChildLimits {
  bool unprivileged = false;  // as root: give the folder to nobody and become nobody
  long fileSizeLimit = -1;    // bytes, -1 for none (SIGXFSZ is ignored: writes fail instead)
};

// The text step gave back, "" when the child died before giving any.
std::string InChild(const ChildLimits& limits, const std::function<std::string()>& step);

// Sends the child a signal (SIGKILL unless told) after a random pause of
// up to maxMicroseconds. The pause only spreads the moments of death;
// nothing waits on it.
void KillAtRandom(pid_t child, std::mt19937& random, int maxMicroseconds,
                  int signalNumber = SIGKILL);

}  // namespace taplog::testing
