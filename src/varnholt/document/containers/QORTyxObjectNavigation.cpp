#include "varnholt/document/containers/QORTyxObjectNavigation.h"

#include "varnholt/document/containers/QORIObjectToContainer.h"
#include "varnholt/document/containers/QORITyxPlug.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORTyxDocumentSD.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/components/QORComponentId.h"

QORTyxObjectNavigation::QORTyxObjectNavigation(QORBaseUnknown* object)
    : m_object(QORImplOf(object))
{
}

QORTyxObjectNavigation::Type QORTyxObjectNavigation::GetType() const
{
    if (!m_object)
        return Type::None;
    if (dynamic_cast<QORDocument*>(m_object.Get()))
        return Type::Document;
    if (m_object->IsAKindOf("QORContainer") || m_object->IsAKindOf("QORFeatContLogical"))
        return Type::Container;
    if (dynamic_cast<QORTyxDocumentSD*>(m_object.Get()))
        return Type::StreamDescriptor;
    return varnholt::ComponentIdOf(m_object.Get()).IsNull() ? Type::OtherObject : Type::Component;
}

QORBaseUnknown* QORTyxObjectNavigation::GetContainer()
{
    const Type type = GetType();
    if (type != Type::OtherObject)
        return type == Type::Container ? m_object.Get() : nullptr;

    const QORIObjectToContainer_var member = m_object;
    m_result = member ? member->GetContainer().Get() : nullptr;
    return m_result.Get();
}

QORDocument* QORTyxObjectNavigation::GetDocument()
{
    QORDocument* document = FindDocument();
    m_result = document;
    return document;
}

QORTyxDocumentSD* QORTyxObjectNavigation::GetStreamDescriptor()
{
    QORTyxDocumentSD* descriptor = FindStreamDescriptor();
    m_result = descriptor;
    return descriptor;
}

QORComponentId QORTyxObjectNavigation::GetComponentId() const
{
    const QORTyxDocumentSD* descriptor = FindStreamDescriptor();
    return descriptor ? descriptor->GetComponentId() : varnholt::ComponentIdOf(m_object.Get());
}

QORBaseUnknown* QORTyxObjectNavigation::GetComponent()
{
    QORHandle<QORBaseUnknown> component;
    // Null for none.
    static_cast<void>(GetComponentId().QueryObjectInSession(QORBaseUnknown::ClassId(), component.Out()));
    m_result = component.Get();
    return m_result.Get();
}

QORDocument* QORTyxObjectNavigation::FindDocument() const
{
    switch (GetType()) {
    case Type::Document:
        return static_cast<QORDocument*>(m_object.Get());
    case Type::StreamDescriptor:
        return static_cast<QORTyxDocumentSD*>(m_object.Get())->GetDocument();
    case Type::Container:
        if (const QORITyxPlug_var plug = m_object)
            return plug->GetDocument();
        [[fallthrough]];
    case Type::OtherObject:
        if (const QORILinkableObject_var linkable = m_object)
            return linkable->GetDocument();
        break;
    case Type::Component:
    case Type::None:
        break;
    }
    return nullptr;
}

QORTyxDocumentSD* QORTyxObjectNavigation::FindStreamDescriptor() const
{
    if (auto* descriptor = dynamic_cast<QORTyxDocumentSD*>(m_object.Get()))
        return descriptor;
    return QORTyxWDoc::GetDocumentSD(FindDocument());
}
