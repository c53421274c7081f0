#include "support/StreamsTest.h"
#include "varnholt/base/settings/QORTyxVariables.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/naming/linkables/DocumentElements.h"
#include "varnholt/naming/linkables/QORILinkableObjectV2.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/collections/QORUuid.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/representations/QORTyxDocumentServices.h"
#include "varnholt/streams/representations/QORTyxSDIdentifier.h"

using namespace varnholt::test;

namespace {

using Identifier = QORTyxSDIdentifier;

class Linkability : public StreamsTest {
protected:
    static _SEQUENCE_octet Octets(std::initializer_list<int> values)
    {
        _SEQUENCE_octet octets;
        for (const int value : values)
            octets.Append(static_cast<std::uint8_t>(value));
        return octets;
    }

    static _SEQUENCE_octet Legacy(std::size_t uuidSize = QORUuid::kSize)
    {
        _SEQUENCE_octet octets = Octets({0x03});
        for (std::size_t i = 0; i < uuidSize; ++i)
            octets.Append(static_cast<std::uint8_t>(i + 1));
        return octets;
    }
};

TEST_F(Linkability, TheAuthoringStreamIsNamedByThreeOctets)
{
    _SEQUENCE_octet identifier;
    ASSERT_EQ(Identifier::Encode(Key::Authoring(), identifier), S_OK);
    EXPECT_EQ(identifier, Octets({0x97, 0xCE, 0x01}));
    Key key;
    ASSERT_EQ(Identifier::Decode(identifier, key), S_OK);
    EXPECT_EQ(key, Key::Authoring());

    for (const _SEQUENCE_octet& other : {Octets({0x97, 0xCE}), Octets({0x97, 0xCF, 0x01}), Octets({0x03, 0xCE, 0x01})})
        EXPECT_EQ(Identifier::Decode(other, key), S_FALSE);
    EXPECT_EQ(Identifier::Decode(Octets({0x97, 0xCE, 0x02}), key), E_FAIL);
}

TEST_F(Linkability, OlderGenerationDataIsNamedByItsKey)
{
    TYX_GubINZilFullAccess = 1;
    _SEQUENCE_octet identifier;
    ASSERT_EQ(Identifier::Encode(Key::AuthoringZYREXGubINZil(), identifier), S_OK);
    ASSERT_GT(identifier.size(), 3U);
    EXPECT_EQ(identifier[0], 0x97);
    EXPECT_EQ(identifier[1], 0xCE);
    Key key;
    ASSERT_EQ(Identifier::Decode(identifier, key), S_OK);
    EXPECT_EQ(key, Key::AuthoringZYREXGubINZil());

    _SEQUENCE_octet longer = identifier;
    longer.Append(0);
    EXPECT_EQ(Identifier::Decode(longer, key), E_FAIL) << "octets left over";
    _SEQUENCE_octet cut = identifier;
    cut.length(identifier.size() - 1);
    EXPECT_EQ(Identifier::Decode(cut, key), E_FAIL);
    EXPECT_DEATH(static_cast<void>(Identifier::Encode(Key::AuthoringVisu(), identifier)),  // it dies
                 "AssertionFailed:Format");
}

TEST_F(Linkability, AStreamIsFoundAgainThroughItsIdentifier)
{
    const QORComponentId part = NewRepresentation("part");
    SD& main = *Access(part).GetMainAuthoringSD();
    const QORILinkableObjectV2_var linkable = &main;
    ASSERT_TRUE(linkable);
    QORILinkableObjectV2::GetIdentifier_Result named;
    ASSERT_EQ(linkable->GetIdentifier({}, named), S_OK);
    EXPECT_EQ(named.identifier, Octets({0x97, 0xCE, 0x01}));
    EXPECT_EQ(named.namingContext.Get(), part.GetObjectInSession());

    const QORHandle<QORINamingContextV2> names = named.namingContext;
    ASSERT_TRUE(names);
    QORRef<QORBaseUnknown> found;
    ASSERT_EQ(names->RetrieveLinkableObject({}, named.identifier, found), S_OK);
    EXPECT_EQ(found.Get(), &main);
    EXPECT_EQ(names->RetrieveLinkableObject({}, Octets({0x97, 0xCE, 0x02}), found), HR_LINKSOLVE_InvalidLink);

    // Inside the stream's document.
    const QORHandle<QORINamingContextV2> inside = &main;
    ASSERT_TRUE(inside);
    ASSERT_EQ(inside->RetrieveLinkableObject({}, Octets({'d'}), found), S_OK);
    EXPECT_EQ(found.Get(), &DocumentOf(part));
}

TEST_F(Linkability, TheElementsOfADocumentAreFoundBySequence)
{
    const QORComponentId part = NewRepresentation("part");
    QORDocument& document = DocumentOf(part);
    QORRef<QORBaseUnknown> found;
    EXPECT_EQ(QORTyxGetElementBySequenceInDocument(nullptr, "QORPart", {}, Octets({'d'}), found),
              HR_LINKSOLVE_DocumentNotLoaded);
    ASSERT_EQ(QORTyxGetElementBySequenceInDocument(&document, "QORPart", {}, Octets({'d'}), found), S_OK);
    EXPECT_EQ(found.Get(), &document);
    ASSERT_EQ(QORTyxGetElementBySequenceInDocument(&document, "QORPart", {}, Octets({'r'}), found), S_OK);
    EXPECT_TRUE(found);

    // Legacy identifiers need the library that knows them.
    QORSetFunctionAddress(kQORLegacyIdentifierLibrary, kQORContainerByUuidFunction, nullptr);
    QORSetFunctionAddress(kQORLegacyIdentifierLibrary, kQORElementByUuidFunction, nullptr);
    EXPECT_EQ(QORTyxGetElementBySequenceInDocument(&document, "QORPart", {}, Legacy(), found),
              HR_LINKSOLVE_InvalidLink);
    EXPECT_EQ(QORTyxGetElementBySequenceInDocument(&document, "model", {}, Legacy(), found), HR_LINKSOLVE_InvalidLink);
    QORSetFunction<QORPlonGetContainerByUuid>(kQORLegacyIdentifierLibrary, kQORContainerByUuidFunction,
                                              [](QORDocument* in, const QORUuid&, QORRef<QORBaseUnknown>& container) {
                                                  container = in;
                                                  return S_OK;
                                              });
    ASSERT_EQ(QORTyxGetElementBySequenceInDocument(&document, "QORPart", {}, Legacy(), found), S_OK);
    EXPECT_EQ(found.Get(), &document);

    QORUuid uuid;
    EXPECT_EQ(QORTyxGetUuidFromLegacyIdentifier(Legacy(QORUuid::kSize - 1), uuid), HR_LINKSOLVE_InvalidLink);
    ASSERT_EQ(QORTyxGetUuidFromLegacyIdentifier(Legacy(), uuid), S_OK);
}

TEST_F(Linkability, ANewDocumentNeedsAType)
{
    const Access access = Described({{Key::Authoring(), "QORPart"}});
    QORDocument* document = reinterpret_cast<QORDocument*>(1);
    EXPECT_EQ(QORTyxDocumentServices::NewDocumentForSD("", *access.GetMainAuthoringSD(), document), E_FAIL);
    EXPECT_FALSE(document);
    EXPECT_FALSE(access.GetMainAuthoringSD()->GetDocument());
}

}  // namespace
