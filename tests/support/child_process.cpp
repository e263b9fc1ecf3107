/*
 * Forks a child that runs one step under its limits and sends the resulting text through a pipe,
 * which the parent drains before collecting the child. A separate helper kills a process after a
 * random pause.
 */
#include "support/child_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

namespace taplog::testing {

std::string InChild(const ChildLimits& limits, const std::function<std::string()>& step) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    if (limits.unprivileged && geteuid() == 0) {
      // Nobody owns the folder and what is in it, so permissions decide.
      constexpr uid_t kNobody = 65534;
      for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
        (void)!lchown(entry.path().c_str(), kNobody, kNobody);
      (void)!chown(".", kNobody, kNobody);
      // The group must change first: once the user is no longer root, setgid would be refused.
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        const std::string why = "(the child could not give up root)";
        (void)!write(pipeFds[1], why.data(), why.size());
        _exit(2);
      }
    }
    if (limits.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::string out = step();
    (void)!write(pipeFds[1], out.data(), out.size());
    // Leaves without the exit handlers and buffer flushing inherited from the test program.
    _exit(0);
  }
  // While the parent held this end open, its read loop would never see the end of the text.
  close(pipeFds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return out;
}

void KillAtRandom(pid_t child, std::mt19937& random, int maxMicroseconds, int signalNumber) {
  // The pause runs from 0 to maxMicroseconds - 1, so the maximum must be above 0.
  std::this_thread::sleep_for(std::chrono::microseconds(random() % unsigned(maxMicroseconds)));
  kill(child, signalNumber);
}

}  // namespace taplog::testing
