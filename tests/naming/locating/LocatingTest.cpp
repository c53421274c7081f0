#include "support/DocIds.h"
#include "support/SavedTargetTest.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/document/files/DocumentLookup.h"
#include "varnholt/document/files/SearchOrder.h"
#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/naming/link_table/QORIDocLinkManager.h"
#include "varnholt/naming/link_table/QORIPointedSymbols.h"
#include "varnholt/naming/link_table/QORLinkTableServices.h"
#include "varnholt/naming/locating/DocumentSearch.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORLocatorDescriber.h"
#include "varnholt/naming/locating/QORTyxBindServices.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/settings/QORSettingRepository.h"

#include <filesystem>

using namespace varnholt;
using namespace varnholt::test;
using enum QORParameterKind;

namespace {

class ThrowingLocator : public QORILocate {
    QOR_CLASS(ThrowingLocator, QORILocate);

public:
    HRESULT Seek(_SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, QORDocument*, QORIBindParameters*,
                 const char*, QORBaseUnknown**) override
    {
        QORBaseUnknown_var::ThrowErrorNullVar();
    }
};
QOR_DEFINE_EXTENSION(ThrowingLocator, "Throwing", QORExtensionKind::Code);
QOR_ANSWERS(ThrowingLocator, QORILocate);

class Locating : public SavedTargetTest {
protected:
    void SetSearchFolder(const char* folder) const
    {
        const QORListValQORUnicodeString folders{m_folder.MakeFolder(folder)};
        ASSERT_EQ(QORPutSearchOrderDirectories(&folders), S_OK);
    }
};

}  // namespace

// The settings are the process's, so they are written in a fresh one.
TEST(BindParameters, DefaultsComeFromTheSettingsOnce)
{
    EXPECT_IN_A_FRESH_PROCESS({
        QORSettingRepository& settings = *QORSettingRepository::GetRepository("SymbolicLinks");
        settings.WriteSetting("SOActivity", QORString("SOFirst"));
        settings.WriteSetting("LoadLinkStatus", 0);
        EXPECT_EQ(QORBindParameters::Default()->Get(SearchOrderPosition), -1);
        EXPECT_EQ(QORBindParameters::Default()->Get(SearchOrderOnly), 0);

        settings.WriteSetting("LoadLinkStatus", 1);
        QORBindParameters::ResetDefault();
        EXPECT_TRUE(QORBindParameters::Default()->IsLoadProhibited());
    });
}

TEST(BindParameters, TheSharedObjectsCannotBeChangedForOthers)
{
    QORBindParameters::ProhibitLoad();
    const QORIBindParameters_var mine = QORBindParameters::Default();
    EXPECT_TRUE(mine->IsLoadProhibited());
    QORBindParameters::ResetDefault();
    EXPECT_FALSE(mine->IsLoadProhibited());

    mine->Set(SearchOrderOnly, 1);
    mine->Set(QORParameterKind(0), 1);
    EXPECT_EQ(mine->Get(SearchOrderOnly), 1);
    EXPECT_EQ(QORBindParameters::Default()->Get(SearchOrderOnly), 0);
    // Once changed, the former shared object is the caller's own: the shared defaults no longer reach it.
    QORBindParameters::ProhibitLoad();
    EXPECT_FALSE(mine->IsLoadProhibited());
    EXPECT_TRUE(QORBindParameters::Default()->IsLoadProhibited());
    QORBindParameters::ResetDefault();
    EXPECT_DEATH(QORBindParameters::GetInSessionBindParameters()->Set(LoadProhibited, 0), "_InSession");
}

TEST(LocatorDescriber, TurnsAMissingOrThrowingLocatorIntoAResult)
{
    for (const auto& [key, expected] : {std::pair("Unknown", HR_LINKSOLVE_NoLocator), std::pair("Throwing", E_FAIL)}) {
        QORLocatorDescriber* describer = QORLocatorManager::GetLocatorDescriber(AsOctets(key));
        EXPECT_EQ(QORLocatorManager::GetLocatorDescriber(AsOctets(key)), describer);
        EXPECT_FALSE(describer->IsValid());
        QORBaseUnknown* object = nullptr;
        EXPECT_EQ(describer->Seek({}, {}, nullptr, QORBindParams().Get(), nullptr, &object), expected);
    }
    QORLocatorManager::RemoveAllLocators();
    EXPECT_TRUE(QORLocatorManager::GetGenericLocatorDescriber()->IsValid());
}

TEST_F(Locating, ParametersChooseBetweenTheWrittenPathAndTheFolders)
{
    SetSearchFolder("library");
    const std::string inFolder = m_folder.WriteFile("library/p.QORPart", "");
    const std::string gone = m_folder.Path("gone/p.QORPart");
    const std::string onlyWritten = m_folder.WriteFile("a/q.QORPart", "");
    const struct {
        QORParameterKind kind;
        int value;
        std::string path, expected;
    } cases[] = {
        {SearchOrderPosition, 0, m_path, m_path},
        {SearchOrderPosition, 0, gone, inFolder},
        {SearchOrderPosition, -1, m_path, inFolder},
        {SearchOrderPosition, -1, onlyWritten, onlyWritten},
        {SearchOrderPosition, 1, gone, ""},
        {SearchOrderOnly, 1, onlyWritten, ""},
        {SearchOrderPosition, 0, m_folder.WriteFile("library/c.feat", ""), ""},
    };
    for (const auto& [kind, value, path, expected] : cases) {
        QORBindParameters parameters;
        parameters.Set(kind, value);
        QORUnicodeString found;
        EXPECT_EQ(FindDocumentPath(path, found, &parameters), !expected.empty()) << path;
        EXPECT_EQ(found, expected);
    }
}

TEST_F(Locating, SeekDocumentOpensOnlyWhatItMay)
{
    RestartSession();
    QORDocument* document = nullptr;
    EXPECT_EQ(SeekDocument(document, m_hint, QORBindParameters::GetInSessionBindParameters()),
              HR_LINKSOLVE_NoDocumentFound);
    EXPECT_EQ(SeekDocument(document, m_hint, SeekParameters::PathOnly, false), E_FAIL);
    EXPECT_EQ(FindThroughStorageName("QORPart", m_path, false), nullptr);
    EXPECT_EQ(SeekDocument(document, m_hint, QORBindParams().Get()), S_OK);
    EXPECT_EQ(SeekDocument(document, m_hint, QORBindParams().Get()), S_FALSE);
    EXPECT_EQ(FindThroughStorageName(document, "QORPart", m_path, false), S_FALSE);

    const auto seek = [&](const char* type) {
        _SEQUENCE_octet hint;
        EXPECT_EQ(QORLinkPrivateServices::GetDocumentLinkableHint(MakeDocId("/none", type).Get(), hint, {}, {}), S_OK);
        return SeekDocument(document, hint, QORBindParams().Get());
    };
    EXPECT_EQ(seek("QORPart"), HR_LINKSOLVE_ComponentDoesNotExist);
    EXPECT_EQ(seek("NoSuchType"), HR_LINKSOLVE_UnloadableDocument);
    EXPECT_EQ(SeekDocument(document, {}, QORBindParams().Get()), HR_LINKSOLVE_InvalidLink);
}

TEST_F(Locating, TheGenericNameLeadsToTheDocumentOrItsRoot)
{
    const _SEQUENCE_octet name = GetDocumentLinkableName(m_part);
    EXPECT_EQ(name, RootName("o", "GenericLocate"));
    EXPECT_EQ(name, QORILinkableObject_var(m_part)->GetName_B(QORNameKind::Complete));
    RestartSession();
    EXPECT_EQ(GetDocumentLinkableName(m_path, "QORPart"), name);
    EXPECT_EQ(GetFileFromName_B(name), m_path);
    EXPECT_FALSE(BindInSession(name));

    QORDocument& part = Open(kPart);
    EXPECT_EQ(BindInSession(name), QORBaseUnknown_var(&part));
    EXPECT_EQ(BindInSession(RootName("r", "GenericLocate")), part.GetRootContainer("QORILinkableObject"));
    QORBaseUnknown* object = nullptr;
    EXPECT_EQ(QORLocatorManager::GetGenericLocatorDescriber()->Seek(AsOctets("o"), m_hint, nullptr,
                                                                    QORBindParams().Get(), "QORINothing", &object),
              E_NOINTERFACE);
    EXPECT_FALSE(object);
}

TEST_F(Locating, AMovedTargetIsFoundInTheSearchOrderAndADeletedOneIsListedAsMissing)
{
    QORDocument& assembly = NewDocument("QORProduct");
    ASSERT_EQ(AddFeature(assembly, "user").SetLink("base", m_inner), S_OK);
    SaveAs(assembly, "asm/asm.QORProduct");
    RestartSession();
    SetSearchFolder("library");
    const std::string moved = m_folder.Path("library/p.QORPart");
    std::filesystem::rename(m_path, moved);

    QORUnicodeString environment;
    QORUnicodeString identifier;
    EXPECT_EQ(QORFindDocId(m_name, environment, identifier), S_OK);
    EXPECT_EQ(environment + ":" + identifier, "File:" + moved);
    QORDocument* reopened = &Open("asm/asm.QORProduct");
    EXPECT_EQ(AliasOf(Follow(GetFeature(*reopened, "user"), "base")), "inner");
    QORRef<QORIDocId> pointed;
    ASSERT_EQ(QORIPointedSymbols_var(reopened)->GetPointedDocId(1, &pointed.Out()), S_OK);
    EXPECT_EQ(IdentifierOf(*pointed), moved);

    RestartSession();
    std::filesystem::remove(moved);
    EXPECT_EQ(QORFindDocId(m_name, environment, identifier), S_FALSE);
    EXPECT_EQ(identifier, m_path);
    reopened = &Open("asm/asm.QORProduct");
    QORBaseUnknown_var target;
    EXPECT_EQ(GetFeature(*reopened, "user").FollowLink("base", target), HR_LINKSOLVE_NoDocumentFound);
    QORListPtr<QORIDocId> missing;
    EXPECT_EQ(QORIPointedSymbols_var(reopened)->GetPointedDocIds(missing, QORIPointedSymbols::Selection::Missing),
              S_OK);
    ASSERT_EQ(missing.Size(), 1);
    EXPECT_EQ(IdentifierOf(*QORRef<QORIDocId>::Adopt(missing[1])), m_path);
}

TEST_F(Locating, ANameIsBoundInACopyOfItsDocument)
{
    const std::string copy = m_folder.Path("copy.QORPart");
    std::filesystem::copy(m_path, copy);
    RestartSession();
    const QORILinkableObject_var twin =
        QORBindInDocument(_SHAREDSEQUENCE_octet(m_name), MakeDocId(copy).Get(), nullptr);
    ASSERT_EQ(AliasOf(twin), "inner");
    EXPECT_EQ(twin->GetDocument()->StorageName(), copy);
}

TEST_F(Locating, ANameIsBoundFromAContextOrThroughAnotherDocument)
{
    _SEQUENCE_octet step;
    bool hasUuid = false;
    m_inner->GetIdentifier(step, hasUuid);
    QORBaseUnknown_var object;
    EXPECT_EQ(QORTyxBindServices::BindFromContext(m_inner->GetParent(), step, &object.Out()), S_OK);
    EXPECT_EQ(AliasOf(object), "inner");
    EXPECT_EQ(QORTyxBindServices::BindFromContext(m_inner->GetParent(), {}, &object.Out()), S_OK);
    EXPECT_EQ(AliasOf(object), "outer");
    const std::string tooLong(70000, 'x');
    const HRESULT longStep =
        QORTyxBindServices::BindFromContext(m_inner->GetParent(), AsOctets(tooLong), &object.Out());
    // A step too long for a relative name names no child: the context itself is not the answer.
    EXPECT_EQ(longStep, E_FAIL);
    EXPECT_FALSE(object);
    object.Reset();

    RestartSession();
    QORDocument& assembly = NewDocument("QORProduct");
    QORILinkableObject_var target;
    EXPECT_EQ(QORTyxBindServices::BindFullSequenceInContext(&assembly, m_name, target), S_OK);
    EXPECT_EQ(AliasOf(target), "inner");
    QORListValQORUnicodeString stored;
    EXPECT_EQ(QORIPointedSymbols_var(&assembly)->GetPointedFileNames(stored), S_OK);
    EXPECT_TRUE(stored.IsEmpty());

    QORDocument& bare = NewDocument("QORProduct");
    bare.GetDocumentProperty(true)->remove();
    ASSERT_FALSE(bare.GetDocumentProperty(false));
    EXPECT_EQ(QORTyxBindServices::BindFullSequenceInContext(&bare, m_name, target), S_OK);
    EXPECT_EQ(AliasOf(target), "inner");
    // The entry that the bind made is the first of each table.
    for (QORDocument* document : {&assembly, &bare}) {
        unsigned char toBeStreamed = 1;
        EXPECT_EQ(IndexToBeStreamed(QORIDocLinkManager_var(document).Get(), 1, toBeStreamed), S_OK);
        EXPECT_EQ(toBeStreamed, 0) << (document == &bare ? "without a table before" : "with a table");
    }
}
