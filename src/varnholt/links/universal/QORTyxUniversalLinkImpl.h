#pragma once

#include "varnholt/links/universal/QORITyxUniversalLink.h"
#include "varnholt/links/universal/QORTyxLinkAttributes.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/components/QORComponentId.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/QORRef.h"

class QORILinkableObject;
class QORITyxDelegateMigration;
class QORITyxFunction;
class QORITyxProxySpecifications;
class QORLinkSolver;
class QORSymbolProperty;
class QORTyxLinkFactory;
class QORTyxRelationMetaData;
class QORTyxVOUpdateFlavour;
class QORWQuvBinaryStream;

/// The base of all universal links: what a link object and a relation ask of a designation. By itself it designates
/// nothing.
class QORTyxUniversalLinkImpl : public QORITyxUniversalLink {
    QOR_CLASS(QORTyxUniversalLinkImpl, QORITyxUniversalLink);

public:
    using Ref = QORRef<QORTyxUniversalLinkImpl>;

    static QORTyxUniversalLinkImpl& Of(QORITyxUniversalLink& link)
    {
        return static_cast<QORTyxUniversalLinkImpl&>(link);
    }

    /// A designation as a link object stores it. The index is one of the pointing document's link table, or 0.
    static Ref CreateStoredUniversalLink(unsigned index, _SEQUENCE_octet name, _SEQUENCE_octet complementaryData);
    /// The name and the data may be empty. These two give null for what is malformed.
    static Ref CreateUniversalLinkWithPLMID(const _SEQUENCE_octet& name, const _SEQUENCE_octet& complementaryData,
                                            const QORPLMID& id);
    static Ref CreateUniversalLinkFromLinkName(const _SEQUENCE_octet& name);
    static Ref CreateUniversalLinkFromComponent(const QORComponentId& component,
                                                const QORTyxSynchroAttributes& attributes = {});
    /// `towardDocument`: the target lies in another document, outside any component. The solver may be null.
    static Ref CreateUniversalLinkFromSolver(QORLinkSolver* solver, const QORComponentId& component,
                                             const QORTyxSynchroAttributes& attributes, bool towardDocument);
    /// The function call that an object stands for; null when its factory is missing or fails.
    static Ref CreateFunctionCallMigrationIntent(QORITyxDelegateMigration& delegate);
    /// Through components when the object lies in one or is a virtual object, else toward its document. A caller that
    /// knows the object to be no snapshot says so, and spares asking.
    static Ref CreateFromLinkableObject(QORILinkableObject& object,
                                        QORITyxProxySpecifications* specifications = nullptr,
                                        bool mayBeSnapshot = true);
    /// See `QORTyxTarvUniversalLink::Create`. Without a flavour the link is locked until a link object is made of it.
    [[nodiscard]] static HRESULT CreateFromDescriptor(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                      QORITyxFunction* function,
                                                      QORITyxProxySpecifications* specifications,
                                                      const QORTyxVOUpdateFlavour* flavour, Ref& link);
    /// Reads what `QORTyxLink::StreamComplete` wrote; null for anything else.
    static Ref ReadUniversalLinkFromCompleteStream(QORWQuvBinaryStream& stream);

    [[nodiscard]] HRESULT Resolve(void** answer, const IID& interfaceId) override;
    [[nodiscard]] HRESULT GetAttributeTarget(QORBaseUnknown_var& target, QORISpecAttrAccess* access,
                                             QORISpecAttrKey* key) override;

    /// These two belong to the older binding: most links report and answer E_NOTIMPL.
    [[nodiscard]] virtual HRESULT BindTarget(QORILinkableObject*& target);
    [[nodiscard]] virtual HRESULT CreateTargetSolver(QORRef<QORLinkSolver>& solver);

    /// S_FALSE unless the target has a context.
    [[nodiscard]] virtual HRESULT GetSplittedVODescriptors(PLMITyxVirtualObjectDescriptor_var& path,
                                                           PLMITyxVirtualObjectDescriptor_var& context);
    /// Empty, or null, for a target outside any component.
    virtual QORPLMID GetTargetPLMID();
    virtual QORComponentId GetTargetComponentId();
    /// Needed before `GetSymbolAndSolver`.
    virtual void SetLinkMetaData(const QORTyxRelationMetaData&) {}
    /// The solver (null for a whole component) and the symbol (may be null) of a link made in that factory.
    virtual QORRef<QORLinkSolver> GetSymbolAndSolver(QORTyxLinkFactory& factory, QORSymbolProperty*& symbol);
    virtual QORRef<QORLinkSolver> CreateSolver();
    virtual QORITyxFunction* GetFunction() const { return nullptr; }
    virtual QORITyxProxySpecifications* GetProxySpecifications() const { return nullptr; }
    /// True when the link brings no solver, so that a rerouted link keeps its own.
    virtual bool IsEmpty() const { return false; }
    virtual bool IsValidFor(QORTyxLinkFactory&) const { return true; }
    virtual bool IsResolvable() { return true; }
    virtual bool IsFromLinkName() const { return false; }
    /// While locked, `Resolve` answers E_ACCESSDENIED.
    virtual void LockResolution() {}
    virtual void UnlockResolution() {}
    /// The id of the relation that a stored link belongs to.
    virtual void SetRegistrationValue(unsigned) {}
    virtual unsigned GetRegistrationValue() const { return 0; }
    /// Completes a stored link of an older stream with the part kept apart from it; gives the index that results.
    virtual unsigned MergeFrom(const QORTyxUniversalLinkImpl&) { return 0; }
    /// Makes the target's identifier a complex one that begins with the path.
    virtual void PrefixPLMIDWithPath(const QORListVal<QORPLMID>&) {}

    const QORTyxSynchroAttributes& GetAttributes() const { return m_attributes; }
    void SetAttributes(const QORTyxSynchroAttributes& attributes) { m_attributes = attributes; }
    QORTyxVOLegacy GetVOLegacy() const { return m_voLegacy; }
    void SetVOLegacy(QORTyxVOLegacy voLegacy) { m_voLegacy = voLegacy; }
    void SetVOLegacyFromFlavour(const QORTyxVOUpdateFlavour* flavour);
    /// When set, a link made of this one is neither counted in its symbol nor bound.
    bool IsBindingDeferred() const { return m_bindingDeferred; }
    void DeferBinding() { m_bindingDeferred = true; }

private:
    QORTyxSynchroAttributes m_attributes;
    QORTyxVOLegacy m_voLegacy = QORTyxVOLegacy::VO_None;
    bool m_bindingDeferred = false;
};

/// A link to a whole component, which need not be in session.
QORTyxUniversalLinkImpl::Ref QORTyxUniversalLinkImpl_CreatePublicPartIntent(const QORPLMID& id);
