/*
 * Keeps one process-wide map from a library name and a function name to an address, made at first
 * use and never destroyed.
 */
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <map>
#include <string>
#include <utility>

namespace {

using FunctionName = std::pair<std::string, std::string>;

std::map<FunctionName, void*>& Functions()
{
    static auto* const functions = varnholt::NeverFreed<std::map<FunctionName, void*>>();
    return *functions;
}

}  // namespace

void* QORGetFunctionAddress(std::string_view library, std::string_view function)
{
    const auto found = Functions().find(FunctionName(library, function));
    return found == Functions().end() ? nullptr : found->second;
}

void QORSetFunctionAddress(std::string_view library, std::string_view function, void* address)
{
    // Null is stored like any address, and a lookup then returns it just as for an absent name.
    Functions()[FunctionName(library, function)] = address;
}
