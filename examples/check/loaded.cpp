// Names nothing of libvarnholt, as a program that only reaches the library through the platform's dictionary would.
// Linked with the toolchain's own flags, it must find the library's classes all the same: they are entered as the
// library is loaded, so the library must be loaded although no symbol of it is named.

#include "varnholt/platform/object/QORMetaClass.h"

#include <cstdio>
#include <cstdlib>

int main()
{
    for (const char* name : {"QORSession", "QORDocument", "QORStorageData"}) {
        if (!QueryMetaObject(name)) {
            std::fprintf(stderr, "The class %s is not registered: libvarnholt was not loaded.\n", name);
            return EXIT_FAILURE;
        }
    }
    std::puts("The library's classes are registered.");
    return EXIT_SUCCESS;
}
