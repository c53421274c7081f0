#include "varnholt/links/universal/UniversalLinks.h"

#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/base/support/SlotPool.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORSymbolProperty.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/relations/model/QORTyxRelationInterface.h"
#include "varnholt/relations/tables/QORTyxComponentRelationTable.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"

QOR_ANSWERS(QORTyxUniversalLinkPLMV2, QORITyxUniversalLink, QORITyxUniversalLinkIntrospector);
QOR_ANSWERS(QORTyxUniversalLinkTowardDocumentV2, QORITyxUniversalLink);

HRESULT varnholt::UnfoldResultTarget(const QORBaseUnknown_var& object, QORITyxFunction* function,
                                     QORITyxProxySpecifications* specifications, QORIBindParameters* parameters,
                                     QORBaseUnknown_var& target)
{
    QORComponentId component;
    if (FAILED(QORComponentId::Get(object.Get(), component))) {
        target = object;
        return target ? S_OK : E_FAIL;
    }

    QORTyxRelationInterface* relation = nullptr;
    QOR_RETURN_IF_FAILED(QORTyxComponentRelationTable::GetRelationThroughPorts(component, relation));
    if (relation) {
        QORTyxLinkIterator links = relation->GetLinkIterator();
        if (links.Size() != 1)
            return E_UNEXPECTED;
        if (QORLinkSolver* solver = links.Next()->GetSolver(); solver && solver->GetStaticSolver()) {
            QORLinkSolver::ULRTargetType type = QORLinkSolver::ULRTargetType::None;
            return solver->GetResultTarget(target, function, specifications, type, nullptr, parameters);
        }
        component = relation->GetDynamicPointedComponentResolvedInSession();
    }
    return component.QueryObjectInSession(target);
}

QORTyxStoredUniversalLink::QORTyxStoredUniversalLink(unsigned index, _SEQUENCE_octet name,
                                                     _SEQUENCE_octet complementaryData)
    : m_index(index)
    , m_name(std::move(name))
    , m_complementaryData(std::move(complementaryData))
{
}

QORLinkSolver_var QORTyxStoredUniversalLink::GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol)
{
    symbol = nullptr;
    if (m_index == 0 && m_name.empty())
        return m_complementaryData.empty()
                   ? nullptr
                   : QORLinkSolver::CreateFromStaticSolver(nullptr, true, false, m_complementaryData);

    QORLinkSolver_var solver;
    // No solver is answered below.
    static_cast<void>(factory.GetDocumentProperty().GetSymbolAndSolver(static_cast<int>(m_index), m_name, solver.Out(),
                                                                       symbol, m_complementaryData));
    if (!solver)
        symbol = nullptr;
    return solver;
}

namespace {

/// Whether a stored light name holds the identifier of the object at the root that its symbol names, as every light
/// name that a save writes does: the symbol's name holds it too, so that damage to either copy tells. Only names of the
/// native locator are compared, and a light name without one says nothing.
bool NamesTheRootOf(QORSymbolProperty& symbol, const QORLinkSequenceName& light)
{
    const QORLocatorDescriber* native = QORLocatorManager::GetZYREXLocatorDescriber();
    _SHAREDSEQUENCE_octet uuid, steps, locator, hint;
    const _SEQUENCE_octet name = symbol.GetName_B();
    if (!native || !QORSplitName_B(name, uuid, steps, locator, hint)
        || QORLocatorManager::GetLocatorDescriber(locator) != native)
        return true;
    return light.GetUUID().empty() || light.GetUUID() == uuid;
}

}  // namespace

bool QORTyxStoredUniversalLink::IsValidFor(QORTyxLinkFactory& factory) const
{
    QORSymbolProperty* const symbol =
        m_index == 0 ? nullptr : factory.GetDocumentProperty().GetSymbolFromIndex(static_cast<int>(m_index));
    if (m_index != 0 && !symbol)
        return false;
    if (m_name.empty())
        return true;
    const QORLinkSequenceName light(m_name);
    _SEQUENCE_octet rewritten;
    return SUCCEEDED(QORLinkPrivateServices::CheckSequence(light, rewritten))
           && (!symbol || NamesTheRootOf(*symbol, light));
}

unsigned QORTyxStoredUniversalLink::MergeFrom(const QORTyxUniversalLinkImpl& privatePart)
{
    const auto* const other = dynamic_cast<const QORTyxStoredUniversalLink*>(&privatePart);
    if (!other)
        return m_index;

    const bool throughVirtualObject = other->GetVOLegacy() != QORTyxVOLegacy::VO_None;
    const QORLinkSequenceName own(m_name);
    const QORLinkSequenceName theirs(other->m_name);
    _SEQUENCE_octet merged;
    const bool isWholeComponent =
        own.GetLocatorType() == QORLocatorType::PlmId && (throughVirtualObject ? theirs : own).GetRn().empty();
    if (!isWholeComponent && throughVirtualObject) {
        merged = other->m_name;
    } else if (!isWholeComponent) {
        _SEQUENCE_octet hint;
        static_cast<void>(theirs.GetHint(hint));  // a name whose hint cannot be read is merged without one
        // Cannot fail: parts read from names fit a name again.
        static_cast<void>(QORAssembleName_B(merged, theirs.GetUUID(), own.GetRn(), own.GetType(), hint));
    }

    m_name = std::move(merged);
    if (throughVirtualObject)
        m_complementaryData = other->m_complementaryData;
    SetVOLegacy(other->GetVOLegacy());
    m_relationId = other->m_relationId;
    return m_index = other->m_index;
}

HRESULT QORTyxUniversalLinkV2::CheckResolveArguments(void** answer) const
{
    return m_locked ? E_ACCESSDENIED : !answer || *answer ? E_INVALIDARG : S_OK;
}

HRESULT QORTyxUniversalLinkV2::GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* access,
                                                  QORISpecAttrKey* key)
{
    return access && key ? varnholt::UnfoldResultTarget(GetTargetObject(), GetFunction(), GetProxySpecifications(),
                                                        nullptr, target)
                         : E_INVALIDARG;
}

QORLinkSolver_var QORTyxUniversalLinkV2::CreateSolver()
{
    QORLinkSolver_var solver;
    // No solver is answered below.
    if (!HasRealTarget())
        static_cast<void>(QORLinkSolver::CreateWithFunctionCall(GetTargetObject().Get(), GetFunction(),
                                                                GetProxySpecifications(), solver));
    else if (m_function || m_specifications)
        solver =
            QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, GetFunction(), GetProxySpecifications());
    return solver;
}

QORLinkSolver_var QORTyxUniversalLinkV2::GetSymbolAndSolver(QORTyxLinkFactory&, QORSymbolProperty*& symbol)
{
    symbol = nullptr;
    return CreateSolver();
}

QORLinkSolver_var QORTyxUniversalLinkV2::EnterInLinkTable(QORLinkSolver* solver, QORTyxLinkFactory& factory,
                                                          QORSymbolProperty*& symbol) const
{
    symbol = nullptr;
    if (!solver)
        return nullptr;
    QOR_ASSERT_TEXT(m_metaData, "_pMetadata");
    QORLinkSolver_var kept;
    QORSymbolProperty* const found =
        factory.GetDocumentProperty().GetSymbolFromSolver(*solver, *m_metaData, &kept.Out());
    symbol = kept ? found : nullptr;
    return kept;
}

QORTyxUniversalLinkPLMV2::QORTyxUniversalLinkPLMV2(QORRef<Descriptor> descriptor, QORITyxFunction* function,
                                                   QORITyxProxySpecifications* specifications)
    : QORTyxUniversalLinkV2(function, specifications)
    , m_descriptor(std::move(descriptor))
{
}

QORTyxUniversalLinkPLMV2::~QORTyxUniversalLinkPLMV2() = default;

QORBaseUnknown_var QORTyxUniversalLinkPLMV2::GetTargetObject() const
{
    QORBaseUnknown_var target;
    static_cast<void>(m_descriptor->GetTarget(target.Out()));  // no target reads as none
    return target;
}

bool QORTyxUniversalLinkPLMV2::HasRealTarget() const
{
    const QORBaseUnknown_var target = GetTargetObject();
    return !target || QORTyxLinkToolbox::GetObjectType(*target) != QORTyxLinkToolbox::UnknownType;
}

QORRef<PLMTyxVirtualObjectDescriptorImpl> QORTyxUniversalLinkPLMV2::WithTarget(const QORBaseUnknown_var& target) const
{
    Descriptor::Ref copy = QORMakeRef<Descriptor>(*m_descriptor);
    if (target)  // a computed object may lie in no component, and then leaves the path as it is
        copy->InternalSetTarget(target->GetImpl(), {.updatePath = !Descriptor::GetPLMCell(target.Get()).IsNull()});
    return copy;
}

QORRef<PLMTyxVirtualObjectDescriptorImpl> QORTyxUniversalLinkPLMV2::DescribeStaticTarget()
{
    if (!GetFunction())
        return WithTarget(GetTargetObject());
    QORILinkableObject_var target;
    if (const QORLinkSolver_var solver = CreateSolver(); solver && solver->GetStaticSolver())
        static_cast<void>(solver->GetStaticTarget(target));  // no target reads as none
    return WithTarget(target);
}

QORRef<PLMTyxVirtualObjectDescriptorImpl> QORTyxUniversalLinkPLMV2::DescribeResultTarget()
{
    QORBaseUnknown_var target = GetTargetObject();
    QORLinkSolver_var solver;
    if (GetFunction() || GetProxySpecifications()) {
        solver = CreateSolver();
    } else if (const QORITyxDelegateMigration_var delegate = target;
               delegate && GetVOLegacy() != QORTyxVOLegacy::VO_None) {
        if (const Ref call = CreateFunctionCallMigrationIntent(*delegate))
            solver = call->CreateSolver();
    }
    if (solver && solver->GetStaticSolver()) {
        QORLinkSolver::ULRTargetType type = QORLinkSolver::ULRTargetType::None;
        target = nullptr;
        static_cast<void>(solver->GetResultTarget(target, nullptr, nullptr, type));  // no target reads as none
    }
    return WithTarget(target);
}

HRESULT QORTyxUniversalLinkPLMV2::Resolve(void** answer, const IID& interfaceId)
{
    QOR_RETURN_IF_FAILED(CheckResolveArguments(answer));
    QORRef<QORILinkableObject> snapshot;
    QOR_RETURN_IF_FAILED(
        DescribeResultTarget()->GetLinkableSnapshot(snapshot.Out(), GetVOLegacy() != QORTyxVOLegacy::VO_None));
    return snapshot ? snapshot->QueryInterface(interfaceId, answer) : E_FAIL;
}

QORLinkSolver_var QORTyxUniversalLinkPLMV2::GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol)
{
    // A lone target outside any component has no relation to find it again, and its stored name alone would designate
    // an object of the pointing document.
    const QORLinkSolver_var solver = CreateSolver();
    symbol = nullptr;
    const Descriptor::Kind kind = m_descriptor->GetKind();
    const QORBaseUnknown_var target = GetTargetObject();
    const bool isLoneObject = target && GetVOLegacy() == QORTyxVOLegacy::VO_None && !kind.HasInstances()
                              && !kind.HasContext() && Descriptor::GetPLMCell(target.Get()).IsNull();
    return isLoneObject ? EnterInLinkTable(solver.Get(), factory, symbol) : solver;
}

HRESULT QORTyxUniversalLinkPLMV2::GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var& path,
                                                           PLMITyxVirtualObjectDescriptor_var& context)
{
    return m_descriptor->GetSplittedVODescriptors(path, context);
}

QORComponentId QORTyxUniversalLinkPLMV2::GetTargetComponentId()
{
    return DescribeStaticTarget()->GetComponentId();
}

bool QORTyxUniversalLinkPLMV2::IsResolvable()
{
    const Descriptor::Ref descriptor = DescribeStaticTarget();
    QORRef<QORILinkableObject> snapshot;
    return SUCCEEDED(descriptor->CheckValidity())
           && SUCCEEDED(descriptor->GetLinkableSnapshot(snapshot.Out(), GetVOLegacy() != QORTyxVOLegacy::VO_None))
           && snapshot;
}

HRESULT QORTyxUniversalLinkPLMV2::GetVODescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor)
{
    if (descriptor)
        return E_INVALIDARG;
    descriptor = DescribeResultTarget();
    return S_OK;
}

VARNHOLT_DEFINE_POOLED(QORTyxUniversalLinkTowardDocumentV2);

QORTyxUniversalLinkTowardDocumentV2::QORTyxUniversalLinkTowardDocumentV2(QORILinkableObject& object,
                                                                         QORITyxProxySpecifications* specifications)
    : QORTyxUniversalLinkV2(nullptr, specifications)
    , m_object(&object)
    , m_linkable(&object)
{
}

QORLinkSolver_var QORTyxUniversalLinkTowardDocumentV2::CreateSolver()
{
    if (!m_linkable)
        return QORTyxUniversalLinkV2::CreateSolver();
    // The object came as its linkable face: no query is needed to find that face again.
    QORLinkSolver_var solver;
    // No solver reads as none.
    static_cast<void>(QORLinkSolver::CreateForLinkable(*m_linkable, GetProxySpecifications(), solver));
    return solver;
}

HRESULT QORTyxUniversalLinkTowardDocumentV2::Resolve(void** answer, const IID& interfaceId)
{
    QOR_RETURN_IF_FAILED(CheckResolveArguments(answer));
    return m_object ? m_object->QueryInterface(interfaceId, answer) : E_FAIL;
}

QORLinkSolver_var QORTyxUniversalLinkTowardDocumentV2::GetSymbolAndSolver(QORTyxLinkFactory& factory,
                                                                          QORSymbolProperty*& symbol)
{
    if (!m_solver && m_object)
        m_solver = CreateSolver();
    return EnterInLinkTable(m_solver.Get(), factory, symbol);
}

QORLinkSolver_var QORTyxUniversalLinkPartIntent::GetSymbolAndSolver(QORTyxLinkFactory& factory,
                                                                    QORSymbolProperty*& symbol)
{
    symbol = nullptr;
    if (!m_solver)
        return nullptr;
    if (!m_solver->GetStaticSolver()) {  // a function or a proxy on a whole component
        _SEQUENCE_octet record;
        // Cannot fail: a solver made from a stored record packs its parts again.
        static_cast<void>(m_solver->GetComplementaryULRData(record));
        return QORLinkSolver::CreateFromStaticSolver(nullptr, true, false, record);
    }
    const QORLinkSolver_var own = QORLinkSolver::Create(*m_solver, true, false);
    return m_id ? own : EnterInLinkTable(own.Get(), factory, symbol);
}

void QORTyxUniversalLinkPartIntent::PrefixPLMIDWithPath(const QORListVal<QORPLMID>& path)
{
    QORListVal<QORPLMID> parts = path;
    if (m_id)
        parts.Append(m_id);
    static_cast<void>(m_id.DefineComplex(parts));  // the caller gives a path of identifiers that are not empty
}
