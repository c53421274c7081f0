/*
 * Implements a link that keeps its id, symbol index and name but answers each bind with the
 * invalid-link code. The factory owns the object; a source is attached through SetPointingBehavior
 * and let go through Unload, which tells the source first. Two things change separately over its
 * life: the state, Valid or Garbaged, and m_counted, which records whether the link counts as a
 * persistent reference to its symbol. Garbage, Restore and Remove keep the two in step and tell
 * the factory of the move.
 */
#include "varnholt/links/objects/QORTyxInvalidLink.h"

#include "varnholt/base/reporting/QORTyxErrorContext.h"
#include "varnholt/document/object/QORDocument.h"

#include "varnholt/links/objects/LinkReports.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkSource.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/locating/QORIBindParameters.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"

QORTyxInvalidLink::QORTyxInvalidLink(unsigned id, QORTyxLinkFactory& factory, unsigned symbolIndex,
                                     _SEQUENCE_octet name, QORTyxSynchroStamp stamp, QORTyxVOLegacy voLegacy)
    : QORTyxLinkInterface(id, factory, std::move(stamp), voLegacy)
    , m_name(std::move(name))
    , m_symbolIndex(symbolIndex)
{
}

QORTyxInvalidLink::~QORTyxInvalidLink()
{
    // Unload asserts a source, hence the test. A link whose source was dropped by ForgetSource
    // ends here without notice to it.
    if (m_source)
        static_cast<void>(Unload());  // always S_OK
}

QORTyxInvalidLink* QORTyxInvalidLink::Create(unsigned id, QORTyxLinkFactory& factory, unsigned symbolIndex,
                                             _SEQUENCE_octet name, QORTyxSynchroStamp stamp, QORTyxLinkSource* source,
                                             QORTyxVOLegacy voLegacy, QORTyxLinkFactory::LCS context)
{
    // m_counted starts true although no count is raised here: the symbol's reference is taken as
    // already counted, and a later Garbage or Remove lowers it.
    auto* const link = new QORTyxInvalidLink(id, factory, symbolIndex, std::move(name), std::move(stamp), voLegacy);
    // Registered before the source is attached, so that the source hears of a link that the
    // factory already owns.
    factory.Register(std::unique_ptr<QORTyxLinkInterface>(link), context);
    if (source)
        link->SetPointingBehavior(*source, true, false);
    return link;
}

QORTyxLinkInterface* QORTyxInvalidLink::CloneBySolver(unsigned id, QORTyxLinkSource& source, bool garbaged) const
{
    auto* const copy =
        new QORTyxInvalidLink(id, m_factory, m_symbolIndex, m_name, m_stamp.Get(), QORTyxVOLegacy::VO_None);
    copy->m_state = garbaged ? LifeCycleState::Garbaged : LifeCycleState::Valid;
    // Cleared so that SetCounted below sees a change for a valid copy and raises the symbol's
    // count by 1. For a garbaged copy it compares false with false and leaves the count alone.
    copy->m_counted = false;
    m_factory.Register(std::unique_ptr<QORTyxLinkInterface>(copy),
                       garbaged ? QORTyxLinkFactory::LCS::GarbagedCopy : QORTyxLinkFactory::LCS::NewLink);
    copy->SetPointingBehavior(source, true, false);
    copy->SetCounted(!garbaged);
    return copy;
}

QORTyxLinkPointingBehavior* QORTyxInvalidLink::GetPointingBehavior() const
{
    return m_source.Get();
}

void QORTyxInvalidLink::SetPointingBehavior(QORTyxLinkPointingBehavior& behavior, bool notifySource, bool)
{
    // One source at a time: a link that still has one must be unloaded, or told to forget it,
    // before it gets another.
    QOR_ASSERT_TEXT(!m_source, "_Source == NULL");
    m_source = behavior.GetSource();
    QOR_ASSERT_TEXT(m_source, "_Source");
    if (notifySource)
        m_source->OnLinkAttached(*this);
}

void QORTyxInvalidLink::ForgetSource()
{
    m_source = nullptr;
}

QORSymbolProperty* QORTyxInvalidLink::GetSymbol() const
{
    // Index 0 stands for no symbol; the result is then null.
    return m_symbolIndex == 0 ? nullptr
                              : m_factory.GetDocumentProperty().GetSymbolFromIndex(static_cast<int>(m_symbolIndex));
}

HRESULT QORTyxInvalidLink::GetPersistentName(unsigned& index, _SEQUENCE_octet& name) const
{
    index = m_symbolIndex;
    name = m_name;
    return S_OK;
}

HRESULT QORTyxInvalidLink::Bind(QORILinkableObject*& target, QORIBindParameters* parameters)
{
    target = nullptr;
    // A follow of the link, which may open documents, is told why it leads nowhere.
    if (!parameters || !parameters->IsLoadProhibited())
        varnholt::ReportLinkWithoutTarget(m_factory.GetDocument().StorageName());
    return HR_LINKSOLVE_InvalidLink;
}

HRESULT QORTyxInvalidLink::GetLoadedTarget(QORBaseUnknown*& target)
{
    target = nullptr;
    return HR_LINKSOLVE_InvalidLink;
}

HRESULT QORTyxInvalidLink::SetNewTarget(QORTyxUniversalLinkImpl& target)
{
    // The factory destroys this object during the call, so no member may be touched after it.
    return m_factory.CreateTicketForInvalidLink(*this, target);
}

HRESULT QORTyxInvalidLink::SetNewTargetBySolver(QORLinkSolver&)
{
    return varnholt::ReportAssertion("! QORTyxLinkToolbox::IsActivated (QORTyxLinkToolbox::BindV2)");
}

void QORTyxInvalidLink::SetCounted(bool counted)
{
    // Acts on a change alone, so repeated calls are harmless: Garbage followed by Remove lowers
    // the count once, since Remove finds m_counted already false.
    if (std::exchange(m_counted, counted) != counted)
        UpdateSymbolReference(QORLinkRefMode::Persistent, counted ? 1 : -1, GetSymbol());
}

HRESULT QORTyxInvalidLink::Unload()
{
    QOR_ASSERT_TEXT(m_source, "_Source");
    // The source is told while m_source still refers to it; the reference goes afterwards. State
    // and count stay as they are.
    m_source->OnLinkUnavailable(*this);
    ForgetSource();
    return S_OK;
}

HRESULT QORTyxInvalidLink::Remove()
{
    m_state = LifeCycleState::Garbaged;
    SetCounted(false);
    static_cast<void>(Unload());  // always S_OK
    // Last, because the factory owns the link and lets go of it here.
    m_factory.Forget(*this);
    return S_OK;
}

HRESULT QORTyxInvalidLink::GarbageWithoutUnbind()
{
    QOR_ASSERT_TEXT(m_state == LifeCycleState::Valid, "_State== Valid");
    // Called while the link still has its old state; the notice two lines below comes when it has
    // the new one. The symbol's count is not touched, which is what Garbage adds.
    m_factory.MakeRoomToMove(*this);
    m_state = LifeCycleState::Garbaged;
    m_factory.OnTicketGarbaged(*this);
    return S_OK;
}

HRESULT QORTyxInvalidLink::Garbage()
{
    static_cast<void>(GarbageWithoutUnbind());  // always S_OK
    SetCounted(false);
    return S_OK;
}

HRESULT QORTyxInvalidLink::Restore()
{
    QOR_ASSERT_TEXT(m_state == LifeCycleState::Garbaged, "_State== Garbaged");
    m_factory.MakeRoomToMove(*this);
    // Raises the count after Garbage. After GarbageWithoutUnbind m_counted is still true, and
    // nothing is added.
    SetCounted(true);
    m_state = LifeCycleState::Valid;
    m_factory.OnTicketRestored(*this);
    return S_OK;
}

void varnholt::ReportLinkWithoutTarget(const QORUnicodeString& pointing)
{
    QORTyxErrorContext().LogTyxError("ERR_LINK_TargetNotNamed", "QORTyxLinkErrors", QORErrorType::Error,
                                     {.message = {pointing}});
}
