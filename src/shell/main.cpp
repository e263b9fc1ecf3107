// The program entry: TAPLOG on the real terminal. The terminal console is
// chosen here, and only here; RunOnTerminal gives the terminal back as it
// was on every way out.
#include "console/terminal/terminal_backend.h"
#include "shell/program.h"

int main() { return taplog::RunOnTerminal(taplog::RunTaplog); }
