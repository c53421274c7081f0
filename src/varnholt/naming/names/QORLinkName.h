#pragma once

#include "varnholt/naming/names/QORLocatorType.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>

class QORComponentId;
class QORIDocEnvironment;
class QORLinkSequenceName;
class QORLocatorDescriber;
class QORPLMID;
class QORUnicodeString;

/// A link name, whatever holds it: which object (UUID), which sub-object below it (relative name), how its document is
/// found (locator) and which document that is (hint). The views that it hands out live until the name changes.
class QORLinkName {
public:
    enum class CompareMode {
        /// Document, UUID and locator; the relative name only for virtual objects.
        Root = 0,
        Full = 1,
    };

    /// The name whose parts are all empty.
    static const QORLinkName& GetNullLinkName();

    virtual ~QORLinkName() = default;

    virtual _SHAREDSEQUENCE_octet GetUUID() const = 0;
    virtual QORLocatorDescriber& GetLD() const = 0;
    /// The relative name.
    virtual _SHAREDSEQUENCE_octet GetRn() const = 0;
    /// The hint's document part: a document-identifier sequence, or a file name in the older form.
    virtual _SHAREDSEQUENCE_octet GetDocId() const = 0;
    /// The hint's additional infos.
    virtual _SHAREDSEQUENCE_octet GetAdd() const = 0;
    /// The hint's first part: the document's type in the older form, else "DocId".
    virtual _SHAREDSEQUENCE_octet OldDocType() const;
    [[nodiscard]] virtual HRESULT GetHint(_SEQUENCE_octet& hint) const;
    /// E_FAIL when the UUID is empty.
    [[nodiscard]] virtual HRESULT GetCompleteName(_SEQUENCE_octet& name) const;

    /// Whether the name is of the current form.
    virtual bool IsANewSequence() const { return true; }
    virtual bool IsEverythingOk() const { return true; }
    virtual bool UUIDOK() const { return true; }

    /// Whether the pointed document is a catalog, or a clipboard document.
    virtual bool IsACatalog() const;
    virtual bool IsASpecClip() const;

    /// Tagged records for the complementary data of a link table: the relative name and the additional infos, then
    /// with the UUID, then with the locator key as well.
    [[nodiscard]] virtual HRESULT GetLightNameStreamFor_CDATA_PLMUUID(_SEQUENCE_octet& record) const;
    [[nodiscard]] virtual HRESULT GetLightNameStreamFor_CDATA_PLMDocId_ZYREX(_SEQUENCE_octet& record) const;
    [[nodiscard]] virtual HRESULT GetLightNameStreamFor_CDATA_PLMDocID_Unknown(_SEQUENCE_octet& record) const;

    /// What a universal link result adds to a name. For any other name: an empty sequence, and S_FALSE.
    [[nodiscard]] virtual HRESULT GetComplementaryULRData(_SEQUENCE_octet& record) const;
    [[nodiscard]] virtual HRESULT GetCompementaryDataStreamFor_CData_CompleteName(_SEQUENCE_octet& record) const;
    /// Likewise; E_INVALIDARG when `identifier` is not empty on entry.
    [[nodiscard]] virtual HRESULT GetFunctionCallAndProxyIdentifier(_SEQUENCE_octet& identifier) const;
    virtual bool IsULR() const { return false; }
    virtual bool HasProxySpecs() const { return false; }
    virtual bool HasFunction() const { return false; }
    virtual bool HasProxy(bool& isValid) const;
    virtual void ULRUnload() {}

    /// Documents of the "File" environment compare by file name alone, ignoring case. This name's locator decides.
    virtual bool IsSameName(const QORLinkName& other, CompareMode mode) const;
    /// A hash that agrees with `IsSameName`.
    std::uint32_t GetNameKey(CompareMode mode) const;
    /// A hash of the pointed object when the name is bound, else 0.
    virtual std::uint32_t GetImplKey() const { return 0; }

    /// The locator key.
    _SHAREDSEQUENCE_octet GetType() const;
    QORLocatorType GetLocatorType() const;
    bool IsVOLocator() const { return GetLocatorType() == QORLocatorType::VirtualObject; }

    /// Each leaves the text as it was when the document part is malformed.
    void GetDocTypeFromName_B(QORUnicodeString& type) const;
    void GetFileFromName_B(QORUnicodeString& identifier) const;
    /// With a reference for the caller; null when there is no environment of that name.
    QORIDocEnvironment* GetEnvFromName_B() const;

    /// This name's UUID and document, with the relative name, additional infos and TS part of `root`. E_FAIL, though
    /// the name is written, when either is malformed.
    [[nodiscard]] HRESULT GetCompleteNameFromRoot(const QORLinkSequenceName& root, _SEQUENCE_octet& name) const;
    /// The name without its document.
    [[nodiscard]] HRESULT GetIntraDocName(_SEQUENCE_octet& name) const;
    [[nodiscard]] HRESULT GetLigthNameWithType(_SEQUENCE_octet& name) const { return GetIntraDocName(name); }
    /// The name without document and locator; the one octet "o" for a virtual object.
    [[nodiscard]] HRESULT GetLigthName(_SEQUENCE_octet& name) const;
    /// The name without its document, and with the UUID "Undef" in place of a PLM identifier.
    [[nodiscard]] HRESULT GetPrivatePartPersistency(_SEQUENCE_octet& name) const;
    /// UUID and relative name alone.
    [[nodiscard]] HRESULT GetShortNameName(_SEQUENCE_octet& name) const;

    /// The pointed component's identifier, else that of the pointed document; empty when there is none.
    QORPLMID GetPLMID() const;
    /// S_FALSE when the name gives no document identifier. `id` is also set with 0x80040A72 (not in session).
    [[nodiscard]] HRESULT GetDocumentPLMID(QORPLMID& id) const;
    [[nodiscard]] HRESULT GetDocumentPLMID(const QORComponentId& pointing, QORPLMID& id) const;

protected:
    QORLinkName() = default;
    QORLinkName(const QORLinkName&) = default;
    QORLinkName& operator=(const QORLinkName&) = default;

private:
    void GetEnvName(QORUnicodeString& environment) const;
};
