#include "varnholt/host/modeler/Visualisation.h"

#include "varnholt/document/containers/ApplicativeContainers.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/object/QORInit.h"
#include "varnholt/exchange/import_export/QORITyxExporter.h"
#include "varnholt/host/modeler/Container.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/storage/LockBytes.h"
#include "varnholt/storage/open_save/QORITyxStreamDescriptorPersistent.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"

#include <sstream>

namespace varnholt::host {
namespace {

[[nodiscard]] HRESULT WritePicture(std::string_view picture, QORILockBytes2& target)
{
    LockBytesOpening opening;
    QOR_RETURN_IF_FAILED(opening.Open(target, STGM_READWRITE));
    QOR_RETURN_IF_FAILED(target.SetSize(0));
    QOR_RETURN_IF_FAILED(WriteExactly(target, 0, picture.data(), picture.size()));
    return opening.Close();
}

std::string Draw(QORDocument& part)
{
    std::ostringstream picture;
    picture << '<';
    QORHandle<FeatureContainer> features;
    // Checked below.
    static_cast<void>(
        QORGetApplicativeContainer(features.Out(), &part, FeatureContainer::ClassId(), FeatureContainer::kType));
    if (features) {
        for (Feature* feature : features->GetFeatures())
            picture << feature->GetAlias().View() << '=' << feature->GetValue() << ';';
    }
    picture << '>';
    return picture.str();
}

class VisualisationDocument : public QORITyxStreamDescriptorPersistent {
    QOR_CLASS(VisualisationDocument, QORITyxStreamDescriptorPersistent);

public:
    void Init(bool /*isNew*/) { Document().AddContainerToDocument(QORMakeRef<Container>(Container::kRootType).Get()); }
    QORBaseUnknown_var GetRootContainer(const char* name) { return Document().GetRootContainer(name); }

    [[nodiscard]] HRESULT Stream(QORILockBytes2* lockBytes) override { return WritePicture(m_picture, *lockBytes); }

    [[nodiscard]] HRESULT Unstream(QORILockBytes2* lockBytes) override
    {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::size_t size = 0;
        QOR_RETURN_IF_FAILED(QORILockBytes2Services::ToMemory(*lockBytes, bytes, size));
        m_picture.assign(bytes.get(), bytes.get() + size);
        return m_picture.starts_with('<') && m_picture.ends_with('>') ? S_OK : E_FAIL;
    }

    const std::string& GetPicture() const { return m_picture; }

private:
    QORDocument& Document() const { return *QORSysDynamicCast<QORDocument>(this); }

    std::string m_picture = "<>";
};

/// Declared by the file of its name in "code/ExportRegistry".
class HostVisualisationExporter : public QORITyxExporter {
    QOR_CLASS(HostVisualisationExporter, QORITyxExporter);

public:
    [[nodiscard]] HRESULT ExportToLockBytes(QORBaseUnknown& component, const QORUnicodeString&, const QORUnicodeString&,
                                            QORILockBytes2* target, QORTyxImportExportParameters*) override
    {
        const QORTyxStreamDescriptorObjectImpl* const main =
            QORTyxComponentStreamsAccess(&component).GetMainAuthoringSD();
        return main && main->GetDocument() ? WritePicture(Draw(*main->GetDocument()), *target) : E_FAIL;
    }

    [[nodiscard]] HRESULT ExportToFile(QORBaseUnknown&, const QORUnicodeString&, const QORUnicodeString&,
                                       const QORUnicodeString&, QORTyxImportExportParameters*) override
    {
        return E_NOTIMPL;
    }
};
QOR_CREATABLE(HostVisualisationExporter);

}  // namespace

std::string PictureOf(const QORDocument& visualisation)
{
    const QORITyxStreamDescriptorPersistent_var persistent = &visualisation;
    const auto* const document = QORSysDynamicCast<VisualisationDocument>(persistent.Get());
    return document ? document->GetPicture() : std::string();
}

void RegisterVisualisation()
{
    QORObject::DefType("vmz", QORDocument::ClassName());
    QORFillDictionary::RegisterExtension<VisualisationDocument, QORInit, QORITyxStreamDescriptorPersistent>("vmz");
}

}  // namespace varnholt::host
