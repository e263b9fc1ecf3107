#include "console/base/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/base/files.h"

namespace taplog {
namespace {

// How long a busy device or a full FIFO gets before a character's second
// offer, like a printer's time-out.
constexpr int kBusyWaitMilliseconds = 2000;

int OpenNoWait(const std::string& name, int flags) {
  int fd;
  do fd = open(name.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | flags, 0666);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// O_NONBLOCK keeps the open from waiting for a FIFO's reader (it fails with
// ENXIO instead) and the writes from waiting on a busy device. Only a port
// file that is missing is created: a link to a device that is not there (a
// printer unplugged) stays a link, and nothing is made in the device's place.
PrinterJob OpenPort(int port) {
  PrinterJob p;
  const std::string name = PrinterPortFile(port);
  if (name.empty()) return p;
  p.fd = OpenNoWait(name, 0);
  if (p.fd < 0 && errno == ENOENT) {
    p.fd = OpenNoWait(name, O_CREAT | O_EXCL);
    if (p.fd < 0 && errno == EEXIST) p.fd = OpenNoWait(name, 0);  // made meanwhile
  }
  struct stat st;
  if (p.fd >= 0 && fstat(p.fd, &st) == 0) p.regularFile = S_ISREG(st.st_mode);
  return p;
}

void ClosePort(PrinterJob& p) {
  if (p.fd >= 0) close(p.fd);
  p.fd = -1;
}

// One offer of the bytes from data on: the number the port took (0 refused).
size_t Offer(const PrinterJob& p, const char* data, size_t size) {
  if (p.fd < 0) return 0;
  long n;
  do n = WriteWithoutSignal(p.fd, data, size);
  while (n < 0 && errno == EINTR);
  return n > 0 ? size_t(n) : 0;
}

void WaitUntilWritable(const PrinterJob& p) {
  if (p.fd < 0 || p.regularFile) return;
  pollfd waiting{p.fd, POLLOUT, 0};
  while (poll(&waiting, 1, kBusyWaitMilliseconds) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::string PrinterPortFile(int port) {
  if (port < 1 || port > 4) return "";
  return "LPT" + std::to_string(port);
}

PrinterJob OpenPrinterJob(int port) { return OpenPort(port); }

void ClosePrinterJob(PrinterJob& job) { ClosePort(job); }

void PrinterJobWrite(PrinterJob& job, const std::string& text, int& result) {
  result = -1;
  // The text goes out in as few writes as the port takes; a refused write is
  // a refused offer of the first character not yet accepted.
  size_t accepted = 0;
  bool offeredOnce = false;
  while (accepted < text.size()) {
    const size_t n = Offer(job, text.data() + accepted, text.size() - accepted);
    if (n > 0) {
      accepted += n;
      offeredOnce = false;
      continue;
    }
    if (offeredOnce) {
      result = int(accepted % 256);
      break;
    }
    offeredOnce = true;
    WaitUntilWritable(job);
  }
}

int PrinterJobReady(PrinterJob& job) {
  bool ready = job.fd >= 0;
  if (ready && !job.regularFile) ready = Offer(job, " ", 1) == 1 && Offer(job, "\b", 1) == 1;
  return ready ? -1 : 0;
}

void PrinterWrite(int port, const std::string& text, int& result) {
  result = -1;
  if (text.empty()) return;
  PrinterJob job = OpenPort(port);
  PrinterJobWrite(job, text, result);
  ClosePort(job);
}

int PrinterReady(int port) {
  PrinterJob job = OpenPort(port);
  const int ready = PrinterJobReady(job);
  ClosePort(job);
  return ready;
}

}  // namespace taplog
