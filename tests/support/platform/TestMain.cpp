#include "support/platform/TemporaryFolder.h"

#include <cstdlib>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    testing::InitGoogleMock(&argc, argv);

    // No test reads or changes the user's own settings, vault or cache.
    const varnholt::test::TemporaryFolder home;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        setenv(variable, home.MakeFolder(variable).c_str(), 1);

    return RUN_ALL_TESTS();
}
