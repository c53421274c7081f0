/*
 * Writes the attributes of components, documents, containers and stream descriptors into the
 * trace. The messages nest: a container dumps its document, a document dumps its stream
 * descriptor, and a descriptor dumps its component and, unless told otherwise, its document. That
 * last choice is what keeps documents and descriptors from dumping each other without end. Missing
 * objects lead to placeholder texts or omitted parts. Dumping a document also changes the trace
 * directory shared through QORFepXmlTraces.
 */
#include "varnholt/base/diagnostics/QORTyxXmlTraces.h"

#include "varnholt/base/diagnostics/QORITyxRepRefModelerExposition.h"
#include "varnholt/base/support/StreamFormatNames.h"
#include "varnholt/document/containers/QORIUserId.h"
#include "varnholt/document/containers/QORIUuid.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/containers/QORTyxObjectNavigation.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/identity/QORDocIdServices.h"
#include "varnholt/document/identity/QORIDocEnvironment.h"
#include "varnholt/document/identity/QORIDocId.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/QORIAlias.h"
#include "varnholt/platform/system/Paths.h"

namespace {

// The address is written in decimal: 0x1000 becomes "4096".
QORUnicodeString AddressOf(const void* object)
{
    return std::to_string(reinterpret_cast<std::uintptr_t>(object));
}

// A component without an alias of its own may expose a modeler object, whose alias is taken
// instead. The fixed text remains when neither has one.
QORUnicodeString AliasOf(const QORBaseUnknown_var& component)
{
    QORIAlias_var alias(component);
    if (const QORITyxRepRefModelerExposition_var exposition(component); !alias && exposition)
        alias = exposition->GetModelerObject();
    return alias ? alias->GetAlias() : "ALIAS CANNOT BE RETRIEVED";
}

QORUnicodeString FullNameOf(QORDocument& document)
{
    QORIDocId_var id;
    // A document without an identifier is named by its storage name below.
    static_cast<void>(document.GetDocId(id.Out()));
    return id ? varnholt::IdentifierOf(*id) : document.StorageName();
}

QORUnicodeString EnvironmentNameOf(QORDocument& document)
{
    QORUnicodeString name = "DocEnvIsNotProvided";
    QORIDocEnvironment_var environment;
    static_cast<void>(document.GetDocEnvironment(environment.Out()));  // checked below
    if (environment)
        static_cast<void>(environment->GetName(name));  // a name that cannot be had leaves the one above
    return name;
}

}  // namespace

ComponentMessage::ComponentMessage(QORBaseUnknown* component)
    : TraceMessage("Component")
    , m_component(component)
{
}

void ComponentMessage::Dump() const
{
    if (!m_component)
        return;

    QORUnicodeString alias;
    // A QORError raised while the alias is fetched ends here, so that tracing does not interrupt
    // the traced operation; its message key and catalogue go into the element instead. Other
    // exception types pass through.
    try {
        alias = AliasOf(m_component);
    } catch (const QORError& error) {
        alias = "Error thrown by trace while attempting to get alias on component";
        SetAttribute("ErrorKey", QORUnicodeString(error.GetMsgId()) + "|" + error.GetMsgCatalog());
    }
    SetAttribute("Name", alias + " " + AddressOf(m_component.Get()));
    InfoMessage().Dump();
}

DocumentMessage::DocumentMessage(const QORDocument* document)
    : TraceMessage("Document")
    , m_document(document)
{
}

void DocumentMessage::Dump() const
{
    // The cast down is valid because the constructor accepts nothing but a QORDocument.
    auto* document = static_cast<QORDocument*>(m_document.Get());
    if (!document) {
        SetAttribute("Name", "DocIsNotProvided");
        SetAttribute("FullName", "DocIsNotProvided");
        return;
    }

    const QORUnicodeString fullName = FullNameOf(*document);
    std::string directory;
    std::string name;
    static_cast<void>(QORSplitPathEx(fullName, directory, name));  // a name without a folder leaves the folder empty
    // This is static state, so each document dumped with a non-null pointer replaces the directory
    // left by the one before.
    QORFepXmlTraces::_Directory = directory;
    SetAttribute("Name", name);
    SetAttribute("FullName", fullName);
    SetAttribute("DocEnv", EnvironmentNameOf(*document));
    // Addresses differ from run to run; leaving them blank lets two traces be compared as text.
    SetAttribute("pointer", QORFepXmlTraces::_EasyCompare ? "" : AddressOf(document));

    // Passing the document along marks it as described, so the nested message does not come back
    // here.
    if (QORTyxDocumentSD* descriptor = QORTyxWDoc::GetDocumentSD(document)) {
        if (const QORBaseUnknown_var component = QORTyxObjectNavigation(descriptor).GetComponent())
            SDMessage(descriptor, component->GetImpl(), document).Dump();
    }
}

ContainerMessage::ContainerMessage(QORBaseUnknown* container, const QORDocument* document)
    : TraceMessage("Container")
    , m_container(container)
    , m_document(document)
{
    // The search runs only for a container given without its document. If it fails, the document
    // stays null and the dump leaves that part out.
    QORDocument* found = nullptr;
    if (container && !document && SUCCEEDED(QORTyxInfraServices::RetrieveDocFromContainer(container->GetImpl(), found)))
        m_document = found;
}

void ContainerMessage::Dump() const
{
    if (m_container) {
        const QORIUserId_var userId(m_container);
        const QORIUuid_var identity(m_container);
        // A null pointer here covers both a container without an identity and the comparison mode,
        // and gives an empty "UUID" in either case.
        const QORUuid* uuid = identity && !QORFepXmlTraces::_EasyCompare ? identity->GetUuid() : nullptr;
        SetAttribute("Name", m_container->GetImpl()->IsA());
        SetAttribute("UserId", userId ? userId->GetUserId() : "Error");
        SetAttribute("UUID", uuid ? QORQuvUuidToString(*uuid) : "");
    }
    if (m_document)
        DocumentMessage(static_cast<QORDocument*>(m_document.Get())).Dump();
}

// With null as the described document, the dump starts with the document. That dumps its own
// descriptor with the mark set, and the nesting ends there.
SDMessage::SDMessage(QORBaseUnknown* streamDescriptor)
    : SDMessage(streamDescriptor, QORTyxObjectNavigation(streamDescriptor).GetComponent(), nullptr)
{
}

SDMessage::SDMessage(QORBaseUnknown* streamDescriptor, QORBaseUnknown* component, const QORDocument* describedDocument)
    : TraceMessage("StreamDescriptor")
    , m_streamDescriptor(streamDescriptor)
    , m_component(component)
    , m_documentIsDescribed(describedDocument != nullptr)
{
}

void SDMessage::Dump() const
{
    // An object of another class gets no attributes of its own, but its component is still dumped
    // below.
    if (const auto* descriptor = QORSysDynamicCast<QORTyxDocumentSD>(m_streamDescriptor.Get())) {
        if (!m_documentIsDescribed && descriptor->GetDocument())
            DocumentMessage(descriptor->GetDocument()).Dump();
        SetAttribute("Format", varnholt::StreamFormatName(descriptor->GetFormatKey().View()));
        SetAttribute("Role", descriptor->GetRole());
        SetAttribute("LateType", descriptor->GetLateType());
    }
    ComponentMessage(m_component.Get()).Dump();
}
