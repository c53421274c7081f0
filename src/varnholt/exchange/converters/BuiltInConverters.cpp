/*
 * Fills the converter dictionary from a fixed table and defines one small converter of its own.
 * FillBuiltInConverters walks the table once per process, leaves out the rows that IsOffered
 * rejects, and inserts each other row under a key made of its format, role, late type and
 * persistency. The table gives classes by name only, so filling the dictionary creates no
 * converter object.
 */
#include "varnholt/exchange/converters/QORITyxConverter.h"
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"
#include "varnholt/platform/components/QORPLMSDProperties.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/vault/QORHovURLConnection.h"
#include "varnholt/platform/vault/QORHovUrlAndStreamManager.h"

#include <algorithm>
#include <utility>

namespace {

// One way to use a converter class. A class that serves several formats or roles has a row for
// each, as UVRConverterFromVMZDoc has five.
struct BuiltInConverter {
    std::string_view className;
    // Used twice: as text in the dictionary key, and parsed into a QORTyxStreamDescriptorFormat
    // for the definition.
    const char* format;
    const char* role;
    const char* lateType;
    const char* persistency;
    // Rows that leave this out can read and write; only the Step row narrows it to Read.
    QORTyxConverterCapability capability = QORTyxConverterCapability::ReadWrite;
};

/// These classes belong to other libraries of the suite.
constexpr BuiltInConverter kBuiltInConverters[] = {
    {"TRIXEL_QORData_dsc_matref_rep_Rendering", "Authoring", "", "QORData", "trixelmaterial"},
    {"TRIXEL_QORData_Rendering", "Authoring", "", "QORData", "trixellight"},
    {"QORTRIXELLinksConverter", "Authoring", "", "QORData", "trixellinks"},
    {"QORDMUTRIXELConverter", "Authoring", "", "QORData", "trixelreview"},
    {"QORPLMXmlSpecsConverter", "Authoring", "", "QORData", "QORDataAsXML"},
    {"QORPLMXmlSpecsConverter", "Authoring", "", "QORMaterial", "QORMaterialAsXML"},
    {"VMZDownwardConverter", "Authoring", "", "vmz", "GubRxx"},
    {"KraAnimTRIXELConverter", "Authoring", "", "QORData", "trixelanimation"},
    {"TyxTSTConverter", "Authoring", "", "fea", "FeaAsXML"},
    {"TyxTSTConverter2", "Authoring", "", "QORData", "QORDataAsTXT"},
    {"UVRConverterFromVMZDoc", "Authoring", "", "vmz", "uvr"},
    {"UVRConverterFromVMZDoc", "AuthoringVisu", "", "vmz", "uvr"},
    {"UVRConverterFromVMZDoc", "NavRep", "DefaultNavRep", "vmz", "uvr"},
    {"UVRConverterFromVMZDoc", "VisuRep", "DefaultVisuRep", "vmz", "uvr"},
    {"UVRConverterFromVMZDoc", "AuthoringVisu", "DerivedFromCollaborative", "vmz", "uvr"},
    {"GubxvlConverter", "Authoring", "", "vmz", "gubxvl"},
    {"XMLMeshConverter", "Authoring", "", "vmz", "xmlmesh"},
    {"XMLMeshConverter", "AuthoringVisu", "", "vmz", "xmlmesh"},
    {"XMLMeshConverter", "NavRep", "DefaultNavRep", "vmz", "xmlmesh"},
    {"XMLMeshConverter", "VisuRep", "DefaultVisuRep", "vmz", "xmlmesh"},
    {"XMLMeshZilConverter", "Authoring", "", "vmz", "trixelgeometry"},
    {"XMLMeshZilConverter", "AuthoringVisu", "", "vmz", "trixelgeometry"},
    {"QORStepConverter", "Authoring", "", "vmz", "Step", QORTyxConverterCapability::Read},
    {"QORTyxXConverterDummy", "AuthoringVisu", "", "vmz", "dummyformat3"},
};

// These names cover five of the 24 rows, since XMLMeshZilConverter has two, so 19 rows are
// inserted unless the switch keeps the retired ones.
constexpr std::string_view kRetiredClasses[] = {"XMLMeshZilConverter", "QORTRIXELLinksConverter",
                                                "TRIXEL_QORData_Rendering", "TRIXEL_QORData_dsc_matref_rep_Rendering"};

// Whole names are compared, so retiring XMLMeshZilConverter leaves XMLMeshConverter on offer. Any
// value of the switch other than 0 offers every row.
bool IsOffered(const BuiltInConverter& row)
{
    return varnholt::IntVariable<"TYX_KEEPTRIXLZil">() != 0 || std::ranges::count(kRetiredClasses, row.className) == 0;
}

/// Appends a text of its parameters to the target, and never looks at the document.
class QORTyxConverterForLocalResult : public QORITyxConverter2 {
    QOR_CLASS(QORTyxConverterForLocalResult, QORITyxConverter2);

public:
    [[nodiscard]] HRESULT StreamDocumentToExternalFormat(QORDocument&, QORHovURLConnection& target,
                                                         const QORUnicodeString&, QORQuvKeyValueBlock& parameters,
                                                         const QORIRuzIncidentCollector_var&) override
    {
        // The text to append comes from the Trailer parameter. If it is missing, or the target has
        // no address, the answer is E_FAIL and nothing is appended.
        const std::optional<QORUnicodeString> text = parameters.Get(sd_keys().Trailer).GetText();
        QORHovUrl url;
        if (!text || FAILED(target.GetUrl(url)))
            return E_FAIL;
        // The view points into `text`, which therefore has to live until the append is done. The
        // size goes along with the pointer, so no closing zero is relied on.
        const std::string_view bytes = text->View();
        return FAILED(QORHovUrlAndStreamManager::AppendBufferInUrl(url, bytes.data(), bytes.size())) ? E_FAIL : S_OK;
    }

    [[nodiscard]] HRESULT UnstreamDocumentFromExternalFormat(QORDocument&, QORHovURLConnection&,
                                                             const QORUnicodeString&, QORQuvKeyValueBlock&,
                                                             const QORIRuzIncidentCollector_var&) override
    {
        // Success without reading anything: the document stays as the caller passed it.
        return S_OK;
    }
};

}  // namespace

QOR_ANSWERS(QORTyxConverterForLocalResult, QORITyxConverter2);
QOR_CREATABLE(QORTyxConverterForLocalResult);

void QORTyxConverterManager::FillBuiltInConverters()
{
    // The flag is set before the loop starts, so a call that comes in during the filling returns
    // at once instead of inserting the rows again.
    static bool filled = false;
    if (std::exchange(filled, true))
        return;

    for (const BuiltInConverter& row : kBuiltInConverters) {
        if (!IsOffered(row))
            continue;
        QORTyxStreamDescriptorFormat format;
        static_cast<void>(QORTyxGetFormatFromString(row.format, format));  // always S_OK
        // The row's late type fills both of the last two places of the stream description.
        const QORTyxXConverterInfo::Definition definition{
            row.className, {format, row.role, row.lateType, row.lateType}, row.persistency, {}, row.capability};
        // No two rows share all four parts of the key. The NavRep rows of UVRConverterFromVMZDoc
        // and XMLMeshConverter, for one, differ only in "uvr" and "xmlmesh", and a new row has to
        // differ from the others in at least one part too.
        QORTyxConverterDictionary::Get().Insert(
            QORTyxConverterDictionary::MakeKey({row.format, row.role, row.lateType, row.persistency}), row.className,
            QORTyxConverterKind::Any, QORMakeRef<QORTyxXConverterInfo>(definition));
    }
}
