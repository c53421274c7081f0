#pragma once

#include "varnholt/relations/rules/QORLinkNamePLMChecker.h"

class QORStorage;
class QORSymbolProperty;
class QORTyxComponentRelationTable;

/// Checks one symbol of a document's link table when it is saved, and finds its relation.
class QORTyxSymbolPLMChecker : public QORLinkNamePLMChecker {
public:
    QORTyxSymbolPLMChecker(QORComponentId pointing, QORSymbolProperty* symbol, CheckPhase phase);

    [[nodiscard]] HRESULT GlobalAnalysis() override;
    QORComponentId GetPointingComponentId() const override { return m_pointing; }
    QORTyxLinkInfoDumper GetLinkInfoDumper() const override;

    /// The symbol's own relation id or, when it has none, that of the relation to `pointed`. It stays 0 for a symbol
    /// that needs no relation. `table` may be null.
    [[nodiscard]] Status CheckAndRetrieveRelationalId(const QORComponentId& pointing, const QORPLMID& pointed,
                                                      const QORTyxComponentRelationTable* table,
                                                      std::uint32_t& relationId) const;
    /// The same, with the verdict reported.
    [[nodiscard]] HRESULT SimpleCheckAndRetrieveRelationalId(const QORComponentId& pointing, const QORPLMID& pointed,
                                                             const QORTyxComponentRelationTable* table,
                                                             std::uint32_t& relationId) const;

private:
    QORComponentId m_pointing;
    QORSymbolProperty* m_symbol;
};

/// The two watermarks that must agree for a component's stream to be the one that its repository means.
class QORTyxComponentCheckerServices {
public:
    /// The address of the authoring stream; empty, and the watermark 0, when there is none.
    static QORUnicodeString ReadAuthoringStreamDescriptorInfos(const QORComponentId& component,
                                                               std::uint32_t& watermark);
    /// 0 when the storage has none.
    static void ReadStreamWatermarkStamp(QORStorage& storage, std::uint32_t& stamp);
};
