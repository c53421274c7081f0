#pragma once

#include "varnholt/platform/collections/QORCommonLists.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>
#include <memory>

class QORDocumentProperty;
class QORLinkName;
class QORLinkSolver;
class QORPLMID;
class QORTyxUniversalLinkImpl;
class QORWQuvBinaryStream;

/// The complementary data of a link name: what it takes to rebuild the name once the repository identifier of its
/// target is known again. A record is made from a name, or empty and then read.
///
/// An output that is already filled is refused. The link table given to an operation may be null.
class CData {
public:
    CData(const CData&) = delete;
    CData& operator=(const CData&) = delete;
    virtual ~CData() = default;

    [[nodiscard]] HRESULT Write(QORWQuvBinaryStream& stream) const;
    /// `depth` counts the complex names around this record. E_FAIL for a version that the kind does not read.
    [[nodiscard]] HRESULT Read(QORWQuvBinaryStream& stream, unsigned depth);
    [[nodiscard]] HRESULT Dump(QORListValQORUnicodeString& lines) const;

    [[nodiscard]] virtual HRESULT BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                                std::unique_ptr<QORLinkName>& name) const = 0;
    /// Never succeeds without a solver.
    [[nodiscard]] virtual HRESULT CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                               QORRef<QORLinkSolver>& solver) const;
    /// S_FALSE when the record serves the new target as it is.
    [[nodiscard]] virtual HRESULT CheckAndAdjustBeforeReroute(const QORPLMID& current, const QORPLMID& next);

    /// A part intent. Only complete and complex names give one; the others answer E_NOTIMPL.
    [[nodiscard]] virtual HRESULT CreateUniversalLink(QORRef<QORTyxUniversalLinkImpl>& link) const;
    /// A stored universal link with the name's private part; null when the name cannot be rebuilt.
    virtual QORRef<QORTyxUniversalLinkImpl> ExtractPrivatePartIntent() const = 0;
    /// Only a complete name knows its target; the others give the empty identifier and leave the sequence alone.
    virtual QORPLMID GetPLMIDAndPrivatePart(_SEQUENCE_octet& privatePart) const;

protected:
    CData() = default;
    CData(std::uint16_t version, const QORLinkName& name);

    /// The stream's failure sticks, so neither needs to test each call. `ReadFields` refuses with `FailRead`.
    virtual void WriteFields(QORWQuvBinaryStream& stream) const = 0;
    virtual void ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned depth) = 0;
    [[nodiscard]] virtual HRESULT DumpFields(QORListValQORUnicodeString& lines) const = 0;
    /// The version whose layout `WriteFields` has.
    virtual std::uint16_t WrittenVersion() const = 0;

    /// 0 for a name of the older form, 1 for the current one; anything else is damage, and rebuilds no name.
    std::uint16_t Format() const { return m_format; }

private:
    std::uint16_t m_version = 0;
    std::uint16_t m_format = 0;
};
