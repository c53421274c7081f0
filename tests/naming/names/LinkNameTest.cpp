#include "support/LinkNames.h"
#include "support/SessionTest.h"
#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORDocId.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/naming/linkables/QORILinkableObjectV2.h"
#include "varnholt/naming/linkables/QORINamingContext.h"
#include "varnholt/naming/names/QORLinkCreationError.h"
#include "varnholt/naming/names/QORLinkDumper_QORLinkName.h"
#include "varnholt/naming/names/QORLinkNameHelper.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkRootName.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORRnParser.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"

using namespace std::literals;

namespace varnholt::test {
namespace {

using LinkName = SessionTest;
using enum QORLinkName::CompareMode;

constexpr std::string_view kStep = "\1\0s"sv;

_SEQUENCE_octet OlderName(std::string_view type, std::string_view file)
{
    return QORAssembleName_B(AsOctets("u"), {}, AsOctets("ZYREX"),
                             QORAssembleHint_B(AsOctets(type), AsOctets(file), {}, {}));
}

TEST_F(LinkName, AStoredNameFindsOutThatItIsMalformedWhenItIsRead)
{
    const _SEQUENCE_octet broken = Octets("\5u"), badHint = QORAssembleName_B(AsOctets("u"), {}, {}, AsOctets("\7x"));
    const QORLinkSequenceName name(broken), other(badHint);
    EXPECT_TRUE(name.IsEverythingOk());
    EXPECT_TRUE(name.IsANewSequence());
    EXPECT_FALSE(name.IsEverythingOk() || name.UUIDOK());
    EXPECT_FALSE(other.Validate());
    EXPECT_TRUE(other.UUIDOK());
}

TEST_F(LinkName, DerivedShapesDropTheDocument)
{
    const auto shape = [](const NameParts& parts, HRESULT (QORLinkName::*derive)(_SEQUENCE_octet&) const) {
        const _SEQUENCE_octet name = MakeName(parts);
        _SEQUENCE_octet derived;
        EXPECT_EQ((QORLinkSequenceName(name).*derive)(derived), S_OK);
        return std::string(AsChars(derived));
    };
    const NameParts full{.relativeName = kStep, .additionalInfos = "i", .ts = "t"};
    EXPECT_EQ(shape(full, &QORLinkName::GetShortNameName), "\1u\3\0\0\0\1\0s"sv);
    EXPECT_EQ(shape(full, &QORLinkName::GetLigthName), "\1u\3\0\0\0\1\0s\0\x08\0\0\0\0\0\0\1\0\0\0i"sv);
    EXPECT_EQ(shape({}, &QORLinkName::GetIntraDocName), "\1u\0\0\0\0\5ZYREX"sv);
    EXPECT_EQ(shape({.locator = "VOLocator"}, &QORLinkName::GetLigthName), "o");
    EXPECT_EQ(shape({.locator = "QORPLMIDLocator"}, &QORLinkName::GetPrivatePartPersistency),
              "\5Undef\0\0\0\0\x0FQORPLMIDLocator"sv);

    _SEQUENCE_octet none;
    EXPECT_EQ(QORLinkName::GetNullLinkName().GetCompleteName(none), E_FAIL);
}

TEST_F(LinkName, EqualNamesHaveEqualKeys)
{
    const struct {
        NameParts first, second;
        bool sameRoot, sameName;
    } cases[] = {
        {{}, {.identifier = "C:\\other\\BOLT.qorpart"}, true, true},
        {{}, {.identifier = "/parts/nut.QORPart"}, false, false},
        {{}, {.uuid = "v"}, false, false},
        {{}, {.environment = "Other"}, false, false},
        {{}, {.relativeName = kStep}, true, false},
        {{.environment = "YelderDocEnv"}, {.environment = "YelderDocEnv", .identifier = "/bolt.QORPart"}, false, false},
        {{.locator = "GenericLocate"}, {.locator = "GenericLocate", .identifier = "/bolt.QORPart"}, false, false},
        {{.locator = "QORPLMIDLocator"}, {.locator = "QORPLMIDLocator", .identifier = "any"}, true, true},
        {{.locator = "VOLocator"}, {.relativeName = kStep, .locator = "VOLocator"}, false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        const _SEQUENCE_octet firstOctets = MakeName(row.first), secondOctets = MakeName(row.second);
        const QORLinkSequenceName first(firstOctets), second(secondOctets);
        EXPECT_EQ(first.IsSameName(second, Root), row.sameRoot);
        EXPECT_EQ(first.IsSameName(second, Full), row.sameName);
        EXPECT_EQ(first.IsSameName(QORLinkRootName(second), Full), row.sameRoot);
        EXPECT_TRUE(!row.sameRoot || first.GetNameKey(Root) == second.GetNameKey(Root));
        EXPECT_TRUE(!row.sameName || first.GetNameKey(Full) == second.GetNameKey(Full));
    }
}

TEST_F(LinkName, AChildOfAnOlderNameStaysInTheOlderForm)
{
    const _SEQUENCE_octet older = OlderName("QORPart", "/parts/bolt.QORPart");
    const QORLinkSequenceName source(older);
    _SEQUENCE_octet child;
    EXPECT_EQ(QORLinkNameHelper(source).AddChild(AsOctets("s")).GetCompleteName(child), S_OK);
    EXPECT_EQ(QORLinkSequenceName(child).OldDocType(), AsOctets("QORPart"));

    EXPECT_EQ(QORLinkNameHelper(source)
                  .AddChild(AsOctets("s"))
                  .SetDocId(DocIdSequence("File", "QORPart", "/n"))
                  .GetCompleteName(child),
              S_OK);
    EXPECT_EQ(child, MakeName({.relativeName = kStep, .identifier = "/n"}));
}

TEST_F(LinkName, CheckSequenceRewritesWhatIsOlder)
{
    const std::string tooLongInUtf8(40000, '\xE9');
    const struct {
        _SEQUENCE_octet name;
        HRESULT result;
        _SEQUENCE_octet rewritten;
    } cases[] = {
        {MakeName(), S_OK, {}},
        {MakeName({.identifier = "/pi\xE8"
                                 "ce"}),
         S_FALSE, MakeName({.identifier = "/pièce"})},
        {MakeName({.identifier = tooLongInUtf8}), E_FAIL, {}},
        {OlderName("QORPart", "/parts/bolt.QORPart"), S_FALSE, MakeName()},
        {OlderName("QORPart", tooLongInUtf8), S_FALSE, {}},
        {OlderName("", ""), S_FALSE, {}},
        {OlderName("DocId", "bad"), E_FAIL, {}},
        {Octets("\5u"), E_FAIL, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(&row - cases);
        _SEQUENCE_octet rewritten;
        EXPECT_EQ(QORLinkPrivateServices::CheckSequence(QORLinkSequenceName(row.name), rewritten), row.result);
        EXPECT_EQ(rewritten, row.rewritten);
    }
}

TEST_F(LinkName, AnotherDocumentMustBeOfACompatibleType)
{
    const auto model = QORMakeRef<QORDocId>(QORTyxGetFileDocEnvironment(), "/new.model", "model");
    _SEQUENCE_octet name;
    EXPECT_EQ(QORReplaceDocInfo(name, MakeName(), model.Get()), E_FAIL);
    EXPECT_EQ(QORReplaceDocInfo(name, OlderName("model", "/old.model"), model.Get()), E_FAIL);
    EXPECT_EQ(QORReplaceDocInfo(name, OlderName("DocId", "bad"), model.Get()), E_FAIL);
    EXPECT_EQ(QORReplaceDocStorageName(name, MakeName(), "/new.QORProduct"), E_FAIL);
    EXPECT_EQ(QORReplaceDocStorageName(name, Octets("\1ux"), "/new.QORPart"), E_FAIL);
    EXPECT_TRUE(name.empty());

    EXPECT_EQ(QORReplaceDocInfo(name, MakeName({.type = "Plurnmodel", .additionalInfos = "i", .ts = "t"}), model.Get()),
              S_OK);
    EXPECT_EQ(name, MakeName({.type = "Plurnmodel", .identifier = "/new.model", .additionalInfos = "i"}));
    EXPECT_EQ(QORReplaceDocStorageName(MakeName({.ts = "t"}), "/new.qorpart"),
              MakeName({.identifier = "/new.qorpart", .ts = "t"}));
}

TEST_F(LinkName, ARelativeNameThatIsTooLongIsBuiltAndLeavesAnErrorInTheSession)
{
    const QORILinkCreationError_var session = QORSession::GetPtrSession();
    _SEQUENCE_octet name = Octets(std::string(65529, 'x'));
    EXPECT_EQ(QORLinkPrivateServices::ComputeNewRnFromFather(name, AsOctets("four"), name), S_OK);
    EXPECT_EQ(session->GetLinkCreationError(), nullptr);

    EXPECT_EQ(QORLinkPrivateServices::ComputeNewRnFromFather(name, AsOctets("s"), name), S_FALSE);
    EXPECT_TRUE(AsChars(name).ends_with("\4\0four\1\0s"sv));
    ASSERT_NE(session->GetLinkCreationError(), nullptr);
    EXPECT_STREQ(session->GetLinkCreationError()->GetMsgId(), "ERR_LINK_0");
    EXPECT_TRUE(session->GetLinkCreationError()->HasNLSMessage());
}

TEST_F(LinkName, ARelativeNameWrittenIntoMemoryOfItsOwnIsTheOneJoined)
{
    const std::string longFather(65529, 'x'), longStep(65536, 's');
    std::vector<std::pair<std::string, std::string>> cases = {
        {"", "a"}, {"\2\0ab"s, "xyz"}, {"father", ""}, {"", longStep}, {longFather, "four"}, {longFather, "fives"},
    };
    // Every short size of either, in octets that all differ, around the sizes that are copied in words.
    const auto octets = [](std::size_t size, char first) {
        std::string made(size, ' ');
        for (std::size_t i = 0; i < size; ++i)
            made[i] = static_cast<char>(first + i);
        return made;
    };
    for (std::size_t fatherSize = 0; fatherSize <= 18; ++fatherSize) {
        for (std::size_t stepSize = 0; stepSize <= 18; ++stepSize)
            cases.emplace_back(octets(fatherSize, 'A'), octets(stepSize, 'a'));
    }
    for (const auto& [father, step] : cases) {
        _SEQUENCE_octet joined;
        const HRESULT expected =
            QORLinkPrivateServices::ComputeNewRnFromFather(AsOctets(father), AsOctets(step), joined);
        // Marks past the end show a write beyond the size that was given.
        std::vector<std::uint8_t> written(QORLinkPrivateServices::SizeOfNewRn(AsOctets(father), AsOctets(step)) + 2,
                                          '#');
        const std::span<std::uint8_t> name = std::span(written).first(written.size() - 2);
        EXPECT_EQ(QORLinkPrivateServices::WriteNewRn(AsOctets(father), AsOctets(step), name), expected)
            << father.size() << " " << step.size();
        EXPECT_EQ(_SEQUENCE_octet(std::span<const std::uint8_t>(name)), joined) << father.size() << " " << step.size();
        EXPECT_EQ(written[written.size() - 2], '#');
        EXPECT_EQ(written.back(), '#');
    }
}

TEST_F(LinkName, TheLightNameOfAnObjectIsThatOfItsSymbolicLink)
{
    QORDocument& part = NewDocument();
    Feature& hole = AddFeature(part, "hole", 0, &AddFeature(part, "body"));
    _SEQUENCE_octet built, expected;
    EXPECT_EQ(QORLinkPrivateServices::GetLightName({}, &hole, false, built), S_OK);
    const _SEQUENCE_octet complete = NameOf(hole);
    EXPECT_EQ(QORLinkSequenceName(complete).GetIntraDocName(expected), S_OK);
    EXPECT_EQ(built, expected);
    EXPECT_EQ(QORLinkPrivateServices::GetLightName({}, QORSession::GetPtrSession(), false, built), E_FAIL);

    const QORINamingContext_var container = &hole.GetOwner();
    const auto found = QORBaseUnknown_var::Adopt(QORGetObjectFromRelativeName(
        container.Get(), QORLinkSequenceName(complete).GetRn(), "QORILinkableObject", nullptr));
    EXPECT_EQ(found, QORBaseUnknown_var(&hole));
}

TEST_F(LinkName, AWalkThatGetsNoObjectFails)
{
    struct Answering : QORINamingContextAdapter {
        HRESULT GetObject_B(_SHAREDSEQUENCE_octet, QORIBindParameters*, const char*, QORBaseUnknown**) override
        {
            return result;
        }
        HRESULT result = S_OK;
    };
    const auto context = QORMakeRef<Answering>();
    const auto walk = [&](std::string_view relativeName) {
        QORRnParser parser(AsOctets(relativeName));
        parser.GoToFirst();
        QORBaseUnknown_var object;
        return QORLinkPrivateServices::GetObjectFromDumpedRn(context.Get(), parser, nullptr, "QORILinkableObject",
                                                             &object.Out());
    };
    EXPECT_EQ(walk(kStep), E_NOINTERFACE);
    EXPECT_EQ(walk("\1\0s\1\0t"sv), E_NOINTERFACE);
    context->result = E_FAIL;
    EXPECT_EQ(walk(kStep), HR_LINKSOLVE_ObjectDoesNotExist);
}

TEST_F(LinkName, AnInternalIdentifierIsFiveOctetsThatStartWithNine)
{
    struct Identified : QORILinkableObjectV2 {
        HRESULT GetIdentifier(const QORQuvKeyValueBlock&, GetIdentifier_Result& result) override
        {
            result.identifier = identifier;
            return S_OK;
        }
        _SEQUENCE_octet identifier = {9, 1, 2, 0, 0};
    };
    const auto object = QORMakeRef<Identified>();
    std::uint32_t id = 0;
    EXPECT_EQ(QORLinkPrivateServices::GetInternalIdentifier(object, id), S_OK);
    EXPECT_EQ(id, 0x201u);
    object->identifier.length(4);
    EXPECT_EQ(QORLinkPrivateServices::GetInternalIdentifier(object, id), E_FAIL);
    EXPECT_EQ(id, 0u);
}

TEST_F(LinkName, TheDumpShowsTheDocumentOrThePathOfObjects)
{
    const auto dump = [](const NameParts& parts) {
        const _SEQUENCE_octet name = MakeName(parts);
        QORListValQORUnicodeString lines;
        QORLinkDumper_QORLinkName(QORLinkSequenceName(name)).Dump(lines);
        return lines;
    };
    const auto native = dump({.uuid = "0123456789abcdefg"});
    ASSERT_EQ(native.Size(), 10);
    EXPECT_EQ(native[1], "        UUID : 3031323334353637383961626364656667");
    EXPECT_EQ(native[6], "                              Doc Env : File");
    EXPECT_EQ(native[9], "               AddInfos : Nothing");

    const auto path = dump({.relativeName = "\x08\0\5\1\2\0\7\0\0\0"sv, .locator = "VOLocator"});
    EXPECT_THAT(path.Items(), testing::IsSupersetOf({"        Update flavour : Target Only",
                                                     "        Level sensitivity : 2", "            7     "}));
    EXPECT_EQ(dump({.relativeName = kStep, .locator = "VOLocator"})[4], "        Link version : ");
}

}  // namespace
}  // namespace varnholt::test
