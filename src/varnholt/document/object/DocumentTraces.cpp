#include "varnholt/document/object/DocumentTraces.h"

#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"

namespace varnholt {

void TraceLifeCycle(QORDocument& document, std::string_view text, const char* type, const char* tag)
{
    if (QORFepXmlTraces::IsActive())
        QORTyxXmlTraces::GetTyxXmlTracer("LifeCycle", type, DocumentMessage(&document), 0, tag)
            << text << EndXmlMessage;
}

void TraceSession(std::string_view text, QORDocument* document, const char* type, const char* tag)
{
    if (!QORFepXmlTraces::IsActive())
        return;
    if (document)
        QORTyxXmlTraces::GetTyxXmlTracer("Session", type, DocumentMessage(document), 0, tag) << text << EndXmlMessage;
    else
        QORTyxXmlTraces::GetTyxXmlTracer("Session", type, InfoMessage(), 0, tag) << text << EndXmlMessage;
}

}  // namespace varnholt
