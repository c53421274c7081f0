#pragma once

#include "varnholt/relations/complementary_data/CData.h"

class QORIDocId;

// The records of the names that are not paths. A light-name stream is a packed `QORTyxStreamInfo`.

namespace varnholt {

/// The parts of a link name, but for its document.
struct LinkNameParts {
    _SEQUENCE_octet uuid;
    _SEQUENCE_octet relativeName;
    _SEQUENCE_octet locatorKey;
    _SEQUENCE_octet additionalInfos;
};

}  // namespace varnholt

/// A name whose UUID is the repository identifier of its target, which is therefore left out.
class CData_PLMUUID final : public CData {
public:
    CData_PLMUUID() = default;
    explicit CData_PLMUUID(const QORLinkName& name);

    [[nodiscard]] HRESULT BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                        std::unique_ptr<QORLinkName>& name) const override;
    [[nodiscard]] HRESULT CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                       QORRef<QORLinkSolver>& solver) const override;
    QORRef<QORTyxUniversalLinkImpl> ExtractPrivatePartIntent() const override;

private:
    static constexpr std::uint16_t kVersion = 3;

    void WriteFields(QORWQuvBinaryStream& stream) const override;
    void ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned depth) override;
    [[nodiscard]] HRESULT DumpFields(QORListValQORUnicodeString& lines) const override;
    std::uint16_t WrittenVersion() const override { return kVersion; }
    varnholt::LinkNameParts PartsWithUuid(const _SEQUENCE_octet& uuid) const;

    _SEQUENCE_octet m_docId;
    _SEQUENCE_octet m_lightName;
};

/// A name into the document of a component. Of the document's identifier only the type is kept.
class CData_PLMDocId : public CData {
public:
    [[nodiscard]] HRESULT BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                        std::unique_ptr<QORLinkName>& name) const final;
    QORRef<QORTyxUniversalLinkImpl> ExtractPrivatePartIntent() const final;

protected:
    CData_PLMDocId() = default;
    CData_PLMDocId(std::uint16_t version, const QORLinkName& name);

    virtual varnholt::LinkNameParts Parts() const = 0;
    /// E_INVALIDARG for an empty target, E_FAIL when it has no document of this type.
    [[nodiscard]] HRESULT GetDocId(const QORPLMID& target, QORRef<QORIDocId>& docId) const;

    _SEQUENCE_octet m_documentType;
    _SEQUENCE_octet m_lightName;  ///< The generic kind has none.
};

class CData_PLMDocId_ZYREX final : public CData_PLMDocId {
public:
    CData_PLMDocId_ZYREX() = default;
    explicit CData_PLMDocId_ZYREX(const QORLinkName& name);

    [[nodiscard]] HRESULT CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                       QORRef<QORLinkSolver>& solver) const override;

private:
    static constexpr std::uint16_t kVersion = 3;

    void WriteFields(QORWQuvBinaryStream& stream) const override;
    void ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned depth) override;
    [[nodiscard]] HRESULT DumpFields(QORListValQORUnicodeString& lines) const override;
    std::uint16_t WrittenVersion() const override { return kVersion; }
    varnholt::LinkNameParts Parts() const override;
};

class CData_PLMDocId_GenericLocate final : public CData_PLMDocId {
public:
    CData_PLMDocId_GenericLocate() = default;
    explicit CData_PLMDocId_GenericLocate(const QORLinkName& name);

private:
    static constexpr std::uint16_t kVersion = 2;

    void WriteFields(QORWQuvBinaryStream& stream) const override;
    void ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned depth) override;
    [[nodiscard]] HRESULT DumpFields(QORListValQORUnicodeString& lines) const override;
    std::uint16_t WrittenVersion() const override { return kVersion; }
    varnholt::LinkNameParts Parts() const override;

    varnholt::LinkNameParts m_parts;
};

/// For any other locator, whose key is kept.
class CData_PLMDocId_Unknown final : public CData_PLMDocId {
public:
    CData_PLMDocId_Unknown() = default;
    explicit CData_PLMDocId_Unknown(const QORLinkName& name);

    [[nodiscard]] HRESULT CreateSolver(QORDocumentProperty* table, const QORPLMID& target,
                                       QORRef<QORLinkSolver>& solver) const override;

private:
    static constexpr std::uint16_t kVersion = 3;

    void WriteFields(QORWQuvBinaryStream& stream) const override;
    void ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned depth) override;
    [[nodiscard]] HRESULT DumpFields(QORListValQORUnicodeString& lines) const override;
    std::uint16_t WrittenVersion() const override { return kVersion; }
    varnholt::LinkNameParts Parts() const override;
};

/// A name kept whole: it needs no target to be rebuilt.
class CData_CompleteName final : public CData {
public:
    CData_CompleteName() = default;
    explicit CData_CompleteName(const QORLinkName& name);

    [[nodiscard]] HRESULT BuildLinkName(QORDocumentProperty* table, const QORPLMID& target,
                                        std::unique_ptr<QORLinkName>& name) const override;
    [[nodiscard]] HRESULT CreateUniversalLink(QORRef<QORTyxUniversalLinkImpl>& link) const override;
    QORRef<QORTyxUniversalLinkImpl> ExtractPrivatePartIntent() const override;
    QORPLMID GetPLMIDAndPrivatePart(_SEQUENCE_octet& privatePart) const override;

private:
    static constexpr std::uint16_t kVersion = 2;

    void WriteFields(QORWQuvBinaryStream& stream) const override;
    void ReadFields(QORWQuvBinaryStream& stream, std::uint16_t version, unsigned depth) override;
    [[nodiscard]] HRESULT DumpFields(QORListValQORUnicodeString& lines) const override;
    std::uint16_t WrittenVersion() const override { return kVersion; }

    varnholt::LinkNameParts m_parts;
    _SEQUENCE_octet m_docId;
    _SEQUENCE_octet m_privatePart;  ///< The function call and the proxy of a universal link result, packed.
};
