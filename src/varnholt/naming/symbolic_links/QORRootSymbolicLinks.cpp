/*
 * Root links take their UUID, additional infos and locator from the linkable object when they are
 * built, then answer from those copies. A document root asks its document for the document's name
 * and id at each call, and a window root asks its window. Children hold their root and pass such
 * questions on to it, so an answer given here also serves the family below.
 */
#include "varnholt/naming/symbolic_links/QORRootSymbolicLinks.h"

#include "varnholt/base/reporting/LinkContracts.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/document/containers/QORTyxWDoc.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/linkables/QORTyxOleLinkable.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"

QORRootSymbolicLinkBase::QORRootSymbolicLinkBase(QORBaseUnknown* pointed, QORILinkableObject* linkable)
    : QORSymbolicLink(pointed, linkable)
    , m_additionalInfos(linkable->GetAdditionalInfos())
    , m_locator(QORLocatorManager::GetLocatorDescriber(linkable->GetLocatorType()))
    , m_namingContext(QORINamingContext_var(pointed).Get())
{
    // Reads last, in the body, because the check inside needs the pointed object that the base
    // already holds.
    ReadUUID(*linkable);
}

QORRootSymbolicLinkBase::~QORRootSymbolicLinkBase() = default;

void QORRootSymbolicLinkBase::ReadUUID(QORILinkableObject& linkable)
{
    // Starts false, so an object that leaves the flag untouched counts as having no UUID.
    bool hasUuid = false;
    linkable.GetIdentifier(m_uuid, hasUuid);
    QOR_LINK_DEV_REQUIRE(hasUuid, Usage, "HasAnUuid",
                         "This QORILinkableObjectImplementation should have an uuid (No associated naming context).",
                         *GetPointedObject());
}

QORLocatorDescriber& QORRootSymbolicLinkBase::GetLD() const
{
    return *m_locator;
}

QORINamingContext* QORRootSymbolicLinkBase::GetNamingContext() const
{
    return m_namingContext.Get();
}

// Drops only the family record, which is not owned, and the counted naming context. The UUID,
// infos and locator stay, so the link can still be named afterwards, while GetNamingContext
// answers null.
void QORRootSymbolicLinkBase::ClearRootBehaviour()
{
    m_family = nullptr;
    m_namingContext.Reset();
}

void QORRootSymbolicLinkBase::RefreshUUID()
{
    if (m_uuid == theQORTyxKey._OSeq || m_uuid == theQORTyxKey._RSeq)
        return;
    const QORILinkableObject_var linkable = GetPointedObject();
    QOR_ASSERT_TEXT(linkable, "pointed");
    ReadUUID(*linkable);
}

QORDocumentRootSymbolicLink::QORDocumentRootSymbolicLink(QORBaseUnknown* pointed, QORILinkableObject* linkable,
                                                         QORDocument& document)
    : QORRootSymbolicLinkBase(pointed, linkable)
    , m_document(&document)
{
}

QORDocumentRootSymbolicLink::~QORDocumentRootSymbolicLink() = default;

_SHAREDSEQUENCE_octet QORDocumentRootSymbolicLink::GetDocId() const
{
    // The link's reference can keep a document whose private data is gone; the name is then empty.
    return m_document->GetPrivateData() ? _SHAREDSEQUENCE_octet(QORTyxWDoc(*m_document).GetDocLinkableName())
                                        : _SHAREDSEQUENCE_octet();
}

QORDocument* QORDocumentRootSymbolicLink::GetPointedDocument() const
{
    return m_document.Get();
}

QORBaseUnknown* QORDocumentRootSymbolicLink::GetDocumentKey() const
{
    return m_document.Get();
}

QORUnicodeString QORDocumentRootSymbolicLink::GetDocumentLinkableId() const
{
    return m_document->GetPrivateData() ? QORTyxWDoc(*m_document).GetDocLinkableId() : QORUnicodeString();
}

void QORDocumentLessRootSymbolicLink::RefreshUUID()
{
    // Unless this setting is active, the UUID read at construction stays.
    if (QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::MCXSupport_Step1))
        QORRootSymbolicLinkBase::RefreshUUID();
}

QORWindowRootSymbolicLink::QORWindowRootSymbolicLink(QORBaseUnknown* pointed, QORILinkableObject* linkable)
    : QORSymbolicLink(pointed, linkable)
    , m_window(QORSysDynamicCast<QORTyxOleLinkable>(linkable))
{
    // The linkable must be a QORTyxOleLinkable: the methods below use the pointer without testing
    // it, and it holds no reference.
    QOR_ASSERT(m_window);
}

_SHAREDSEQUENCE_octet QORWindowRootSymbolicLink::GetUUID() const
{
    // The same for every window root; the document id and key come from the window itself.
    return theQORTyxKey._UndefSeq;
}

QORLocatorDescriber& QORWindowRootSymbolicLink::GetLD() const
{
    return *QORLocatorManager::GetLocatorDescriber(theQORTyxKey._WinSeq);
}

_SHAREDSEQUENCE_octet QORWindowRootSymbolicLink::GetDocId() const
{
    return m_window->GetDocIdSequence();
}

QORUnicodeString QORWindowRootSymbolicLink::GetDocumentLinkableId() const
{
    return m_window->GetFileName();
}
