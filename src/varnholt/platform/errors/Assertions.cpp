#include "varnholt/platform/errors/Assertions.h"

#include <cstdio>
#include <cstdlib>

void QORFatalError(const char* text, const char* file, int line)
{
    std::fprintf(stderr, "%s (%s:%d)\n", text, file, line);
    std::abort();
}

bool QORSysCheckFailure(const char* text, const char* file, int line)
{
    std::fprintf(stderr, "%s (%s:%d)\n", text, file, line);
    return false;
}
