/*
 * Turns stamps, identifiers and component paths into text for people, maps failures to result
 * codes, and hands components to a single trace dumper shared by the whole process. Without a
 * dumper, DumpRegisters returns before it searches.
 */
#include "varnholt/platform/components/Diagnostics.h"

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

namespace {

// Not owned, so whoever sets a dumper has to replace it or set null before destroying it.
QORIxoSessionTraceDumper* theDumper = nullptr;

}  // namespace

QORUnicodeString QORIxoBaseDumpServices::ConvertMasterStampForDump(const QORQuvAny& stamp)
{
    return stamp.IsUnset() ? "None" : stamp.GetString();
}

QORUnicodeString QORIxoDumpServices::ConvertIdentifierForDump(const QORPLMID& identifier)
{
    return identifier.GetUnicodeDump();
}

QORUnicodeString QORIxoDumpServices::ConvertExternalIDForDump(const QORComponentId& component)
{
    QORUnicodeString dump;
    for (const QORComponentId& element : component.GetElementaryPath()) {
        QORUnicodeString name;
        if (element.HasAlias(name) != S_OK)
            name = element.GetPLMID().GetPhysicalIdAsString();
        // The arrow is put before every name but the first: aliases Car and Wheel give Car->Wheel.
        dump += dump.IsNull() ? name : "->" + name;
    }
    // A null id has no elements to name, so it gets a text of its own instead of an empty one.
    return component ? dump : "(no component)";
}

QORIxoSessionTraceDumper* QORIxoSessionTraceManager::GetDumper()
{
    return theDumper;
}

void QORIxoSessionTraceManager::SetDumper(QORIxoSessionTraceDumper* dumper)
{
    theDumper = dumper;
}

HRESULT QORVrimDebugIdFct(QORVrimFailure failure)
{
    return failure == QORVrimFailure::InvalidArgument ? E_INVALIDARG : E_FAIL;
}

HRESULT QORVrimFailedIdFct(QORVrimFailure failure)
{
    // Goes through the other function, so a breakpoint there catches both kinds of call.
    return QORVrimDebugIdFct(failure);
}

void QORPLMIsUnderGWIN::DumpRegisters(std::string_view title)
{
    if (!theDumper)
        return;
    QORListValQORComponentId components;
    static_cast<void>(QORComponentIdSearch::Search({}, &components));  // S_FALSE for none, with the list empty
    for (const QORComponentId& component : components)
        theDumper->Trace(title, component);
}

HRESULT QORPLMLogCollector::DispatchStreamModification(const QORComponentId& component)
{
    return component.ToModify(QORCIDModification::Streams);
}
