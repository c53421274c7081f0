/*
 * Times the start of a program that does nothing with the library preloaded, and subtracts the
 * same start with the C++ runtime preloaded. Process creation and the loading of the runtime thus
 * cancel out, which leaves the cost of the library itself.
 */
#include "support/Figures.h"
#include "varnholt/base/extensions/QORFactoryToken.h"

#include <dlfcn.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

using namespace varnholt::bench;

namespace {

/// The time of a program that does nothing, with a library loaded into it.
double SecondsToStartWith(const std::string& library)
{
    std::string program = "true";
    std::string preload = "LD_PRELOAD=" + library;
    char* const arguments[] = {program.data(), nullptr};
    char* const environment[] = {preload.data(), nullptr};
    return Seconds([&] {
        pid_t child = 0;
        int status = 0;
        Require(posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environment) == 0, "spawn");
        Require(waitpid(child, &status, 0) == child && status == 0, "exit status");
    });
}

}  // namespace

QOR_FIGURE(library_load_units, 40'000)
{
    Dl_info library{};
    Require(dladdr(reinterpret_cast<void*>(&QORFactoryToken::IsEmpty), &library) != 0, "finding the library");
    // If the function were linked into the benchmark itself, dladdr would name that program and
    // the figure would time the wrong file.
    Require(std::string(library.dli_fname).find("libvarnholt.so") != std::string::npos, "the library's path");
    return Units(SecondsToStartWith(library.dli_fname) - SecondsToStartWith("libstdc++.so.6"));
}
