#pragma once
// The console a command-line program writes to: whether its output goes to
// a terminal (where a progress bar may redraw one line) or to a file or
// pipe (where every line is kept).
namespace platform {

enum class ConsoleStream { Output, Error };

bool IsTerminal(ConsoleStream stream);

}  // namespace platform
