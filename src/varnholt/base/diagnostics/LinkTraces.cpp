/*
 * Defines five trace pointers and fills them from a table when the library is loaded.
 */
#include "varnholt/base/diagnostics/LinkTraces.h"

#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/trace/QORTrace.h"

// Null is a constant initializer, set before any load-time code runs, so it cannot wipe out a
// trace made by that code.
QORTrace* TraceCompo = nullptr;
QORTrace* TraceLinkTrader = nullptr;
QORTrace* TraceDVSdm = nullptr;
QORTrace* TraceProperty = nullptr;
QORTrace* ActiveTrace = nullptr;

int QORTyxInitLinkTraces()
{
    constexpr int kBufferSize = 1024;
    static constexpr struct {
        // The address of the global, so that the loop can both test and set it. A second call
        // finds it set and makes no second trace.
        QORTrace** variable;
        const char* name;
        const char* description;
        bool isActive;
    } kTraces[] = {
        {&TraceCompo, "DocComposite", "To follow composite documents", false},
        {&TraceLinkTrader, "LinkTrader", "To follow link table import / export", false},
        {&TraceDVSdm, "DVSdm", "To follow framework DravelSDM.", false},
        {&TraceProperty, "DocProperty", "To follow Document Properties", false},
        {&ActiveTrace, "ActiveTrace", "Permanent active trace", true},
    };
    for (const auto& [variable, name, description, isActive] : kTraces) {
        if (!*variable)
            *variable = new QORTrace(name, description, "STDERR", kBufferSize, isActive);
    }
    return 0;
}

QOR_AT_LOAD(QORTyxInitLinkTraces());
