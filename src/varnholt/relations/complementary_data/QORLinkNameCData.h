#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"
#include "varnholt/relations/complementary_data/CData_LinkName.h"

#include <memory>

/// One analysed link name. It is empty until it is initialised or read, once; copies share the data. An empty one
/// answers E_UNEXPECTED, unless said otherwise.
class QORLinkNameCData {
public:
    using InitMode = CData_LinkName::InitMode;
    using enum CData_LinkName::InitMode;

    explicit operator bool() const { return static_cast<bool>(m_holder); }
    /// Null when empty.
    CData_LinkName* GetHolder() const { return m_holder.Get(); }

    /// `target` must be empty. S_FALSE when the name has no PLM target, and is kept whole. With `acceptUnloaded`, an
    /// identifier that the document identifier gives is accepted though its component is not in session.
    [[nodiscard]] HRESULT InitFromComponentAndLinkName(const QORComponentId& pointing, const QORLinkName& name,
                                                       InitMode mode, QORLinkNamePLMChecker* checker, QORPLMID& target,
                                                       bool acceptUnloaded);
    [[nodiscard]] HRESULT InitFromLinkName(const QORLinkName& name, InitMode mode, QORLinkNamePLMChecker* checker,
                                           QORPLMID& target);

    [[nodiscard]] HRESULT Marshalling(QORWQuvBinaryStream& stream) const;
    /// E_UNEXPECTED when it is not empty.
    [[nodiscard]] HRESULT Unmarshalling(QORWQuvBinaryStream& stream);

    [[nodiscard]] HRESULT RebuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                          std::unique_ptr<QORLinkName>& name) const;
    [[nodiscard]] HRESULT CheckAndAdjustBeforeReroute(const QORPLMID& current, const QORPLMID& next);
    /// It must not be empty.
    QORRef<QORTyxUniversalLinkImpl> ExtractPrivatePartIntent() const;
    /// S_FALSE when empty.
    [[nodiscard]] HRESULT GetUnicodeDump(QORListValQORUnicodeString& lines) const;

private:
    QORRef<CData_LinkName> m_holder;
};
