/*
 * Ignores SIGXFSZ, so writes past the file size limit return EFBIG instead.
 */
#include "platform/file_size_limit.h"

#include <csignal>

void LetWritesFailAtTheFileSizeLimit()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}
