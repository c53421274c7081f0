#pragma once

#include <string_view>

// Functions that other libraries of a suite offer by name. An application registers those that it has.

/// The function that was registered under these names, or null: a missing one is a normal answer.
void* QORGetFunctionAddress(std::string_view library, std::string_view function);

/// Registers a function in place of any other of these names. Null takes it away.
void QORSetFunctionAddress(std::string_view library, std::string_view function, void* address);

template <class Signature>
Signature* QORGetFunction(std::string_view library, std::string_view function)
{
    return reinterpret_cast<Signature*>(QORGetFunctionAddress(library, function));
}

template <class Signature>
void QORSetFunction(std::string_view library, std::string_view function, Signature* address)
{
    QORSetFunctionAddress(library, function, reinterpret_cast<void*>(address));
}
