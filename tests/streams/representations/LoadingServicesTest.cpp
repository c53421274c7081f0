#include "support/StreamsTest.h"
#include "varnholt/exchange/foreign/QORITyxNonZYREXDocument.h"
#include "varnholt/exchange/import_export/QORTyxImportExportParameters.h"
#include "varnholt/platform/system/Resources.h"
#include "varnholt/platform/vault/QORHovUrl.h"
#include "varnholt/streams/access/StreamResults.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"
#include "varnholt/streams/representations/QORTyxRepRefLoadingServices.h"

using namespace varnholt::test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Services = QORTyxRepRefLoadingServices;
using Qualifiers = QORTyxStreamDescriptorQualifiers;

/// Representations that are opened from stream definitions, made anew, or given foreign files.
class LoadingServices : public StreamsTest {
protected:
    LoadingServices()
    {
        m_folder.WriteFile("install/code/NonZYREXStreamDescriptor/Scans.ExtDefinition",
                           "Extensions[scan] RegisteredAs[scan] Inherits[NonZYREXDocument]\n");
        setenv("QORInstallPath", (m_folder.Path("install") + ":" + varnholt::ResourceFolder()).c_str(), 1);
    }

    static Qualifiers Entry(const Key& key, const char* lateType, const char* persistencyType = "")
    {
        return {key, lateType, QORHovUrl("vault", "", "no content"), kStamp, kStamp, persistencyType};
    }

    QORHovUrl FileUrl(const char* name, const char* content = "points")
    {
        QORHovUrl url;
        Require(QORHovUrlUtils::FromNativeFilePathToUrl(m_folder.WriteFile(name, content), url),
                "FromNativeFilePathToUrl");
        return url;
    }

    static std::string ModeOf(const Access& access)
    {
        QORUnicodeString mode;
        return SUCCEEDED(access.GetCurrentLoadingMode(mode)) ? mode.ToStdString() : "none";
    }
};

TEST_F(LoadingServices, AnOpenedRepresentationHasOneStreamAnEntryAndNoDocumentInPLMMode)
{
    const QORComponentId empty = Keep(Product().CreateRepresentation("empty"));
    ASSERT_EQ(Services::InitLoadingStatusForOpenFactory(empty.GetObjectInSession(), {}, empty), S_OK);
    EXPECT_EQ(ModeOf(Access(empty)), "PLM_Mode");
    EXPECT_THAT(KeysOf(Access(empty).GetSDs()), IsEmpty());

    const QORComponentId part = Keep(Product().CreateRepresentation("part"));
    const QORQuvArray<Qualifiers> entries{Entry(Key::Authoring(), "QORPart"), Entry(Key::AuthoringVisu(), "vmz"),
                                          Entry(Visu("ALTERNATIVE", "cut"), "fea")};
    ASSERT_EQ(Services::InitLoadingStatusForOpenFactory(part.GetObjectInSession(), entries, part), S_OK);
    const Access access(part);
    EXPECT_EQ(ModeOf(access), "PLM_Mode");
    EXPECT_THAT(KeysOf(access.GetSDs()),
                ElementsAre("Authoring++", "AuthoringVisu++", "AuthoringVisu+ALTERNATIVE+cut"));
    EXPECT_THAT(LoadedKeys(part), IsEmpty());

    // The stored alternative visualisation follows later changes of the part.
    const auto& requests = access.GetMediator()->GetData().synchronizedGenerationRequests;
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].key, Visu("ALTERNATIVE", "cut"));
    QORUnicodeString status;
    ASSERT_EQ(requests[0].parameters->GetParameterValue("EXPORT_STATUS", status), S_OK);
    EXPECT_EQ(status, "SynchronizeAlternativeVisu_cut");
}

TEST_F(LoadingServices, AGenericForeignStreamOpensWithItsPersistencyType)
{
    const QORComponentId part = Keep(Product().CreateRepresentation("part"));
    const QORQuvArray<Qualifiers> entries{Entry(Key::Authoring(), "QORPart"),
                                          Entry(Authoring("EXTENDED", "b"), "NonZYREXDocument", "scan")};
    ASSERT_EQ(Services::InitLoadingStatusForOpenFactory(part.GetObjectInSession(), entries, part), S_OK);
    const Access access(part);
    EXPECT_EQ(access.GetSDByKey(Authoring("EXTENDED", "b"))->GetPersistencyType(), "scan");
}

TEST_F(LoadingServices, AForeignStreamOfNoKnownTypeOpensWithTheDefaultForeignType)
{
    struct Case {
        const char* name;
        Key key;
        const char* lateType;
        const char* persistencyType;
    };
    // "capa" is a reserved name: it cannot be declared as a foreign type. Each case opens another representation, so
    // the second of a kind meets what the first left in the session's declarations.
    const Case cases[] = {{"main", Key::Authoring(), "NonZYREXDocument", ""},
                          {"main again", Key::Authoring(), "NonZYREXDocument", ""},
                          {"extended", Authoring("EXTENDED", "b"), "NonZYREXDocument", ""},
                          {"undeclarable", Authoring("EXTENDED", "c"), "NonZYREXDocument", "capa"},
                          {"undeclarable again", Authoring("EXTENDED", "c"), "NonZYREXDocument", "capa"},
                          {"saved with the default", Key::Authoring(), "DefaultNonZYREXLateType", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QORComponentId rep = Keep(Product().CreateRepresentation(c.name));
        const QORQuvArray<Qualifiers> entries{Entry(c.key, c.lateType, c.persistencyType)};
        ASSERT_EQ(Services::InitLoadingStatusForOpenFactory(rep.GetObjectInSession(), entries, rep), S_OK);
        const Access access(rep);
        EXPECT_EQ(ModeOf(access), "PLM_Mode");
        const auto sd = access.GetSDByKey(c.key);
        ASSERT_TRUE(sd);
        EXPECT_EQ(sd->GetLateType(), "DefaultNonZYREXLateType");
        EXPECT_EQ(sd->GetPersistencyType(), c.persistencyType);
    }
}

TEST_F(LoadingServices, AnOpenStopsAtAnEntryThatCannotBeAdded)
{
    const QORComponentId part = Keep(Product().CreateRepresentation("part"));
    const QORQuvArray<Qualifiers> entries{Entry(Key::Authoring(), "QORPart"), Entry(Key::AuthoringVisu(), ""),
                                          Entry(Key::JpegThumbnail(), "jpg")};
    EXPECT_EQ(Services::InitLoadingStatusForOpenFactory(part.GetObjectInSession(), entries, part), E_FAIL);
    EXPECT_THAT(KeysOf(Access(part).GetSDs()), ElementsAre("Authoring++")) << "what was added stays";
}

TEST_F(LoadingServices, ACreationChecksTheTypeOnlyWhenTheDocumentIsRead)
{
    const QORComponentId part = Keep(Product().CreateRepresentation("part"));
    ASSERT_EQ(Services::InitLoadingStatusForCreationFactory(part, "QORPart", {}, nullptr), S_OK);
    EXPECT_EQ(ModeOf(Access(part)), "AuthoringFullEdit_Mode");
    EXPECT_THAT(LoadedKeys(part), ElementsAre("Authoring++"));

    const QORHovUrl url = FileUrl("a.scan");
    const QORComponentId scan = Keep(Product().CreateRepresentation("scan"));
    EXPECT_EQ(Services::InitLoadingStatusForCreationFactory(scan, "scan", url, nullptr), E_NOTIMPL);
    EXPECT_EQ(Services::InitLoadingStatusForCreationFactory(scan, "", url, nullptr), E_INVALIDARG);
    EXPECT_FALSE(Access(scan).FindMediator());

    const QORComponentId bare = Keep(Product().CreateRepresentation("bare"));
    ASSERT_EQ(Services::InitLoadingStatusForCreationFactory(bare, "", {}, nullptr), S_OK);
    EXPECT_EQ(ModeOf(Access(bare)), "PLM_Mode");
    EXPECT_THAT(KeysOf(Access(bare).GetSDs()), IsEmpty());
}

TEST_F(LoadingServices, ForeignFilesBecomeExtendedStreamsWithTheirDocuments)
{
    const QORComponentId part = NewRepresentation("part");
    Key first;
    ASSERT_EQ(Services::AddDynamicExtendedSD(part.GetObjectInSession(), "scan", "a", FileUrl("a.scan"), false, first),
              S_OK);
    EXPECT_EQ(first, Authoring("EXTENDED", "a"));
    EXPECT_EQ(ModeOf(Access(part)), "AuthoringFullExtended_Mode");
    ASSERT_EQ(Services::AddExtendedSDForRepRef(part.GetObjectInSession(), "scan", "b", FileUrl("b.scan")), S_OK);
    EXPECT_EQ(ModeOf(Access(part)), "AuthoringFullExtended_Mode");
    EXPECT_THAT(LoadedKeys(part), ElementsAre("Authoring++", "Authoring+EXTENDED+a", "Authoring+EXTENDED+b"));

    const SD& added = *Access(part).GetSDByKey(first);
    EXPECT_FALSE(added.IsUnmodified()) << "the file is yet to be saved";
    EXPECT_EQ(added.GetPersistencyType(), "scan");

    QORITyxNonZYREXStreamDescriptor* content = nullptr;
    ASSERT_EQ(Services::GetExtendedContent(part.GetObjectInSession(), first, content), S_OK);
    ASSERT_TRUE(content);
    content->Release();
}

TEST_F(LoadingServices, AnExtendedFileIsRefusedForItsTypeOrItsAddress)
{
    const QORComponentId part = NewRepresentation("part");
    QORBaseUnknown* const repRef = part.GetObjectInSession();
    Key key;
    EXPECT_EQ(Services::AddDynamicExtendedSD(repRef, "QORPart", "a", FileUrl("a.scan"), false, key),
              E_TYX_ExtensionRefused)
        << "a native type";
    EXPECT_EQ(Services::AddDynamicExtendedSD(repRef, "QORPart", "a", FileUrl("a.scan"), true, key),
              E_TYX_ExtensionRefused);
    EXPECT_EQ(Services::AddExtendedSDForRepRef(repRef, "unknown", "a", FileUrl("a.unknown")), E_TYX_ExtensionRefused)
        << "an undeclared type";
    EXPECT_EQ(Services::AddExtendedSDForRepRef(repRef, "scan", "", FileUrl("a.scan")), E_INVALIDARG);
    EXPECT_EQ(Services::AddExtendedSDForRepRef(repRef, "scan", "a", QORHovUrl()), E_INVALIDARG);
    EXPECT_EQ(ModeOf(Access(part)), "AuthoringFullEdit_Mode");
}

}  // namespace
