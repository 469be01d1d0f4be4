/*
 * Tells whether stdout or stderr is a terminal, via isatty.
 */
#include "platform/console/Console.h"

#include <unistd.h>

namespace platform {

bool IsTerminal(ConsoleStream stream) {
    return isatty(stream == ConsoleStream::Output ? STDOUT_FILENO : STDERR_FILENO) == 1;
}

}  // namespace platform
