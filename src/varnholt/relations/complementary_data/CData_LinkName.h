#pragma once

#include "varnholt/base/reporting/QORTyxUnknown.h"
#include "varnholt/relations/complementary_data/CData.h"

#include <cstdint>
#include <memory>

class QORComponentId;
class QORLinkNamePLMChecker;

/// Holds one record of complementary data with its kind, which a stream gives as a letter before the record.
class CData_LinkName : public QORTyxUnknown {
public:
    enum Kind : std::uint32_t {
        None = 0,
        PLMUUID = 1,
        PLMDocId_ZYREX = 2,
        PLMDocId_GenericLocate = 3,
        PLMDocId_Unknown = 4,
        CompleteName = 5,
        ComplexName = 6,
    };

    enum class InitMode : std::uint32_t {
        /// Finds the kind and the identifier, and makes no record.
        PLMIDOnly = 0,
        ComplementaryWithPLMID = 1,
        /// Makes the record and finds no identifier. It takes no checker.
        ComplementaryWithoutExtractingPLMID = 2,
        /// Keeps names whole, also the steps of a path. The checker is not applied.
        Complete = 3,
    };

    explicit CData_LinkName(Kind kind = None, std::unique_ptr<CData> record = nullptr);

    /// Decides the kind of a name. See `QORLinkNameCData::InitFromComponentAndLinkName`; a failure gives no holder.
    [[nodiscard]] static HRESULT AnalyseForComponent(const QORComponentId& pointing, const QORLinkName& name,
                                                     InitMode mode, QORLinkNamePLMChecker* checker, QORPLMID& target,
                                                     QORRef<CData_LinkName>& holder, bool acceptUnloaded);
    [[nodiscard]] static HRESULT Analyse(const QORLinkName& name, InitMode mode, QORLinkNamePLMChecker* checker,
                                         QORPLMID& target, QORRef<CData_LinkName>& holder);

    /// `holder` must be empty, and stays so after a failure.
    [[nodiscard]] static HRESULT Read(QORWQuvBinaryStream& stream, QORRef<CData_LinkName>& holder, unsigned depth = 0);
    /// E_UNEXPECTED for the kind `None`, E_FAIL without a record.
    [[nodiscard]] HRESULT Write(QORWQuvBinaryStream& stream) const;

    /// The pair for the complete stream of a universal link, which takes complete and complex names only. A failed
    /// write is left in the stream's state.
    [[nodiscard]] static HRESULT Unstream(QORWQuvBinaryStream& stream, QORRef<CData_LinkName>& holder);
    [[nodiscard]] HRESULT WriteUnchecked(QORWQuvBinaryStream& stream) const;

    Kind GetType() const { return m_kind; }
    /// Whether the name goes through the identifier of a component's document.
    bool IsOfPLMDocument() const { return m_kind >= PLMDocId_ZYREX && m_kind <= PLMDocId_Unknown; }
    const char* GetNameClass() const override { return "CData_LinkName"; }

    // The operations of the record. Without one the first three answer E_UNEXPECTED, `Dump` E_FAIL, and the others
    // break the contract.

    [[nodiscard]] HRESULT BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                        std::unique_ptr<QORLinkName>& name) const;
    [[nodiscard]] HRESULT CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                       QORRef<QORLinkSolver>& solver) const;
    /// S_FALSE at once when the two identifiers are equal.
    [[nodiscard]] HRESULT CheckAndAdjustBeforeReroute(const QORPLMID& current, const QORPLMID& next);
    [[nodiscard]] HRESULT Dump(QORListValQORUnicodeString& lines) const;
    QORRef<QORTyxUniversalLinkImpl> ExtractPrivatePartIntent() const;
    QORPLMID GetPLMIDAndPrivatePart(_SEQUENCE_octet& privatePart) const;
    [[nodiscard]] HRESULT ForwardToCData(QORRef<QORTyxUniversalLinkImpl>& link) const;

private:
    [[nodiscard]] static HRESULT ReadFrom(Kind lowestKind, QORWQuvBinaryStream& stream, QORRef<CData_LinkName>& holder,
                                          unsigned depth);
    const CData& Record() const;

    Kind m_kind;
    std::unique_ptr<CData> m_record;
};
