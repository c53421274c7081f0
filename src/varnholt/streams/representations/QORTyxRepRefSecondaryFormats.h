#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <cstdint>

class QORBaseUnknown;
class QORIComponent;
class QORPLMStreamingContext;
class QORPLMStreamingResult;
class QORTyxComponentStreamsAccess;
class QORTyxImportExportParameters;
class QORTyxLoadableDataUniqueKey;
class QORTyxStreamDescriptorDefinition;
class QORTyxStreamDescriptorObjectImpl;
class QORTyxStreamDescriptorQualifiers;
class QORUnicodeString;

/// Keeps the streams that are computed from a rep-ref's authoring data up to date. To generate one is to give its SD a
/// generation context; the stream is written when the SD is next streamed.
///
/// Export parameters may be null, and so may the component to export from when that is the rep-ref itself.
class QORTyxRepRefSecondaryFormats {
public:
    using Access = QORTyxComponentStreamsAccess;
    using Key = QORTyxLoadableDataUniqueKey;
    using Parameters = QORTyxImportExportParameters;

    enum class Kind {
        OtherFormat = 0,             ///< Neither Authoring nor AuthoringVisu.
        RegeneratedVisu = 1,         ///< AuthoringVisu or AuthoringVisu2, without a role.
        ExtendedVisu = 2,            ///< The role "EXTENDED".
        AlternativeVisu = 3,         ///< The roles "ALTERNATIVE", "ZYREXGubINZil" and "WebFormat".
        RegeneratedAlternative = 4,  ///< The role "ALTERNATIVE".
    };

    /// Bits of QORTyxStreamGenerationRequest::Flag.
    using Flags = std::uint8_t;

    QORTyxRepRefSecondaryFormats() = delete;

    /// Checks that such an SD may be asked for, turns a foreign extension into its generic form, and gives the
    /// definition of the main SD, if any. The two regenerated kinds accept an SD that exists, and answer S_FALSE.
    [[nodiscard]] static HRESULT CreateSecondarySD(Access& access, Kind kind, const Key& key,
                                                   QORUnicodeString& extension, QORBaseUnknown* component,
                                                   QORRef<QORTyxStreamDescriptorDefinition>& definition);
    /// Checks and registers a request of the kind that the key's role stands for.
    [[nodiscard]] static HRESULT DeclareSecondaryFormat(Access& access, Flags flags, const Key& key,
                                                        const QORUnicodeString& extension, Parameters* parameters,
                                                        QORBaseUnknown* component);
    /// Keeps the alternative formats that were stored with a rep-ref in step with its later changes.
    [[nodiscard]] static HRESULT
    DeclareSecondaryFormatsAtOpen(Access& access, const QORQuvArray<QORTyxStreamDescriptorQualifiers>& sds);
    /// A second request for a key is merged into the first; S_FALSE when it adds nothing.
    [[nodiscard]] static HRESULT RegisterGenerationRequest(Access& access, Kind kind, Flags flags, const Key& key,
                                                           const QORUnicodeString& extension, Parameters* parameters,
                                                           QORBaseUnknown* component);

    /// Asks for a visualisation to be made anew from unmodified authoring data; E_UNEXPECTED when that is modified.
    [[nodiscard]] static HRESULT RequestRegeneration(Access& access, const Key& key, QORUnicodeString& extension,
                                                     Parameters* parameters, QORBaseUnknown* component);
    /// The same, and generates it at once.
    [[nodiscard]] static HRESULT RegenerateSecondaryFormat(Access& access, const Key& key, QORUnicodeString& extension,
                                                           Parameters* parameters, QORBaseUnknown* component);
    /// Adds the SD when it is missing.
    [[nodiscard]] static HRESULT GenerateSecondarySD(Access& access, const Key& key, const QORUnicodeString& extension,
                                                     Flags flags, Parameters* parameters, QORIComponent* component);

    /// Generates what follows changed authoring data and, except for an unload, what was requested. A second call with
    /// nothing changed does nothing.
    [[nodiscard]] static HRESULT Synchronize(Access& access, const QORPLMStreamingContext& context,
                                             Parameters* parameters, QORPLMStreamingResult& result);
    /// The same outside a transaction: as for a save, or else as for an unload.
    [[nodiscard]] static HRESULT SynchronizeSecondaryFormats(Access& access, bool forSave, Parameters* parameters);

    /// The type of the visualisation that goes with the main SD. Both outputs receive it.
    [[nodiscard]] static HRESULT GetAuthoringVisuExtension(Access& access, const Key& key, QORUnicodeString& lateType,
                                                           QORUnicodeString& extension);

    /// What refuses a main SD whose visualisation cannot be regenerated.
    static constexpr HRESULT kNoVisuForLateType = MakeResult(0x8007070C);
    static bool CanRegenerateVisu(const QORTyxStreamDescriptorObjectImpl& mainSD);
};
