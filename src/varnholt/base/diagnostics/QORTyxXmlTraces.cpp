/*
 * Builds XML trace elements on top of the base tracer and turns component paths into text. The
 * overload for a result only chooses the type and passes on to the one for a type name.
 */
#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"

#include "varnholt/platform/components/Diagnostics.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"

QORRef<QORTyxXmlElement> QORTyxXmlTraces::GetTyxXmlTracer(const char* name, const char* type,
                                                          const TraceMessage& message, int number, const char* tag)
{
    QORRef<QORTyxXmlElement> element = GetXmlTracer(name, type, message, 0, tag);
    // Number 7 gives the file name "TyxDebugDir\ModifOfPreviousTransaction7.txt"; for other types
    // the number is not used.
    if (varnholt::ViewOf(type) == "NewTrs")
        element->AddChild("TransactionDump") << "TyxDebugDir\\ModifOfPreviousTransaction" << number << ".txt";
    return element;
}

QORRef<QORTyxXmlElement> QORTyxXmlTraces::GetTyxXmlTracer(const char* name, HRESULT result, const TraceMessage& message,
                                                          int number, const char* tag)
{
    // S_FALSE is a success code, so it is traced as information.
    return GetTyxXmlTracer(name, FAILED(result) ? varnholt::trace::kError : varnholt::trace::kInfo, message, number,
                           tag);
}

QORUnicodeString QORTyxXmlTraces::ReturnPhysicalIdFromComponentId(const QORComponentId& component)
{
    QORUnicodeString text;
    for (const QORComponentId& element : component.GetElementaryPath())
        text += (text.IsEmpty() ? "" : "->") + QORIxoDumpServices::ConvertIdentifierForDump(element.GetPLMID());
    return text;
}
