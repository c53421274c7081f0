#pragma once

#include "varnholt/document/session/QORTyxSessionContext.h"
#include "varnholt/exchange/downgrade/QORTyxDownwardContext.h"
#include "varnholt/platform/object/QORHandle.h"

class QORDocument;
class QORQuvKeyValueBlock;
QOR_HANDLE(PLMITyxVirtualObjectDescriptor);
QOR_HANDLE(QORILinkableObject);
QOR_HANDLE(QORIRuzIncidentCollector);

namespace DowngradeTo {
/// The type that the document must have.
enum class DocType { Part = 0, Shape = 1, Any = 2 };
}  // namespace DowngradeTo

namespace DowngradedUsing {
enum class CheckList { NoCheck = 0, CatalogCheck = 1 };
}

/// Makes documents for the older product generation, and reads the marks of a downgraded document.
class QORTyxComponentDownwardServices {
public:
    QORTyxComponentDownwardServices() = delete;

    /// A file document of the older generation, in session, that holds the data of a saved representation. An empty
    /// collector handle is filled. E_ACCESSDENIED unless saving back is active.
    [[nodiscard]] static HRESULT GetGubAuthoringDocumentFromRepresentation(QORBaseUnknown* representation,
                                                                           DowngradeTo::DocType type,
                                                                           QORDocument*& document,
                                                                           QORIRuzIncidentCollector_var& collector);
    /// The object of that document that stands for an object of the representation.
    [[nodiscard]] static HRESULT GetCorrespondingGubObject(const PLMITyxVirtualObjectDescriptor_var& descriptor,
                                                           QORDocument& document, QORQuvKeyValueBlock& description,
                                                           QORILinkableObject_var& object);
    /// What the older generation's catalogs do not allow in the representation. Empty for data of that generation.
    [[nodiscard]] static HRESULT GetZilToGubCatalogsComplianceReport(QORBaseUnknown* representation,
                                                                     QORUnicodeString& report);
    /// A new document that is marked as a result. E_FAIL unless saving back targets the older generation.
    [[nodiscard]] static HRESULT NewQORBackDocumentAsResult(const QORUnicodeString& type, QORDocument*& document);

    /// S_FALSE for a document that is not marked, or whose marks are incomplete. Marked is 1 when the document bears
    /// the mark, else 0.
    [[nodiscard]] static HRESULT IsDocumentMarkedAsZilToGubDowngraded(QORDocument& document, std::uint8_t& marked,
                                                                      QORUnicodeString& check,
                                                                      QORUnicodeString& minimalVersion,
                                                                      QORUnicodeString& mode);
    static bool IsDocumentMarkedAsZilToZilDowngraded(QORDocument& document, QORUnicodeString& minimalVersion,
                                                     QORUnicodeString& originLevel);

    /// Reads "ZYREXV5R21". E_INVALIDARG for another form, E_FAIL for a release that the version does not have.
    [[nodiscard]] static HRESULT GetVersionReleaseFromString(const QORUnicodeString& text, int& version, int& release);
    static QORUnicodeString VersionReleaseToString(int version, int release);

    /// None unless saving back is active.
    [[nodiscard]] static HRESULT GetSessionDownwardMode(DowngradeRunning::Action& mode);

private:
    [[nodiscard]] static HRESULT ProcessZilToGubDownward(QORBaseUnknown* representation, DowngradeTo::DocType type,
                                                         QORDocument*& document,
                                                         QORIRuzIncidentCollector_var& collector);
};

/// Writes those marks, which are saved with the document's summary information.
class QORTyxPrivateComponentDnwdServices {
public:
    QORTyxPrivateComponentDnwdServices() = delete;

    /// E_FAIL, and nothing written, when the mode is to stay unchanged and the document has none.
    [[nodiscard]] static HRESULT MarkDocAsZilToGubDowngraded(QORDocument* document, DowngradedUsing::CheckList check,
                                                             QORTyxDowngradeMode mode, const QORUnicodeString& release);
    [[nodiscard]] static HRESULT MarkDocAsZilToZilDowngraded(QORDocument* document, const QORUnicodeString& originLevel,
                                                             const QORUnicodeString& minimalVersion);
    [[nodiscard]] static HRESULT ClearZilToZilDowngradedFlag(QORDocument* document);
    /// Marks a new document for the downgrade that is running, if one is: S_OK and nothing written otherwise.
    [[nodiscard]] static HRESULT MarkForRunningDowngrade(QORDocument& document);

    /// Loads a representation in "AuthoringFullEdit_Mode" and gives its authoring document.
    [[nodiscard]] static HRESULT SwitchToFullAuthoringData(QORBaseUnknown* representation, QORDocument*& document);
};
