#include "support/Descriptors.h"
#include "support/RepositoryTest.h"
#include "varnholt/platform/cache/QORRuzBepUrlUsageCtx.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"
#include "varnholt/streams/representations/QORTyxPCSServices.h"

#include <vector>

using namespace varnholt::test;

namespace {

using Key = QORTyxLoadableDataUniqueKey;
using SD = QORTyxStreamDescriptorObjectImpl;
using Services = QORTyxPCSServices;

const Key kIndex(QORTyxStreamDescriptorFormat_IndexRep);

class PCSServices : public RepositoryTest {
protected:
    struct Stream {
        const Key& key;
        const char* lateType;
    };

    QORComponentId NewComponent(const std::vector<Stream>& streams)
    {
        const QORComponentId component = Keep(Product().CreateRepresentation("part"));
        for (const auto& [key, lateType] : streams)
            AddStoredStream(component, key, lateType);
        return component;
    }

    /// A document as the content of a stream.
    static QORDocument& Load(const QORComponentId& component, const Key& key)
    {
        QORDocument& document = NewDocument();
        SD* descriptor = QORTyxComponentStreamsAccess(component).GetSDByKey(key);
        Require(descriptor ? descriptor->AttachDocument(&document, SD::AttachMode::New) : E_FAIL, "AttachDocument");
        return document;
    }

    static QORRef<QORBaseUnknown> ObjectOf(const QORComponentId& component)
    {
        QORIPLMComponent_var object;
        Require(component.QueryObjectInSession(object), "QueryObjectInSession");
        return object.Get();
    }

    /// The key of the stream whose loading a context prepares.
    static std::string StreamOf(const QORRef<QORRuzBepUrlUsageCtx>& context)
    {
        QORHovUrl url;
        int stamp = 0;
        return context && SUCCEEDED(context->GetUrlToBeOpened(url, stamp)) ? url.GetIdentifier().ToStdString() : "";
    }
};

TEST_F(PCSServices, PrepareTheVisualisationElseAnAuthoredOneElseTheIndex)
{
    const QORRef<QORRuzBepUrlUsageCtx> untouched = QORMakeRef<QORRuzBepUrlUsageLoadingCtx>(QORRuzResourceReference());
    const struct {
        std::vector<Stream> streams;
        const char* prepared;
    } cases[] = {
        {{{kIndex, "QORPart"}, {Key::AuthoringVisu(), "vmz"}}, "AuthoringVisu++"},
        {{{kIndex, "QORPart"}, {Key::Authoring(), "vmz"}}, "Authoring++"},
        {{{kIndex, "QORPart"}, {Key::Authoring(), "QORPart"}}, "IndexRep++"},
        {{{Key::Authoring(), "QORPart"}}, ""},
    };
    QORQuvArray<IDURLCouple2> couples;
    for (const auto& [streams, prepared] : cases) {
        SCOPED_TRACE(prepared);
        const QORRef<QORBaseUnknown> object = ObjectOf(NewComponent(streams));
        QORRef<QORRuzBepUrlUsageCtx> context = untouched;
        EXPECT_EQ(Services::GetURLForVisuMode2(object.Get(), context), *prepared ? S_OK : E_FAIL);
        EXPECT_EQ(StreamOf(context), *prepared ? prepared : StreamOf(untouched));
        if (*prepared) {
            EXPECT_TRUE(static_cast<QORRuzBepUrlUsageLoadingCtx&>(*context).IsLocalVaultCachingEnabled());
            EXPECT_EQ(context->GetResource().stamp, 7);
        }
        couples.Append(IDURLCouple2(object, untouched, *prepared ? 0 : 2));
    }

    EXPECT_EQ(Services::FillTheIDURLCouplesForVisuMode2(couples), S_OK);
    for (int i = 0; i < std::ssize(cases); ++i) {
        const IDURLCouple2& couple = couples[i];
        EXPECT_EQ(couple.GetValidity(), *cases[i].prepared ? 1 : 0);
        EXPECT_EQ(StreamOf(couple.GetUrl()), *cases[i].prepared ? cases[i].prepared : StreamOf(untouched));
    }
}

TEST_F(PCSServices, AnswerTheirFlagsAsOctets)
{
    EXPECT_EQ(IDURLCouple2({}, {}, 2).GetValidity(), 2);
    unsigned char above = 2;
    EXPECT_EQ(Services::IsOverallCostOfDocumentProjectionAbovePcsAcceptance(NewDocument(), above), E_NOTIMPL);
    EXPECT_EQ(above, 0);
}

TEST_F(PCSServices, FindTheLoadedDocumentOfTheFirstKeyThatHasOne)
{
    const Key wanted[] = {Key::AuthoringVisu(), Key::Authoring()};
    QORDocument* found = nullptr;
    EXPECT_EQ(
        Services::GetFirstLoadedDocumentWithPriority(Keep(Product().CreateRepresentation("bare")), wanted, 2, found),
        Services::kNoStreams);

    const QORComponentId component = NewComponent({{Key::Authoring(), "QORPart"}, {Key::AuthoringVisu(), "vmz"}});
    EXPECT_EQ(Services::GetFirstLoadedDocumentWithPriority(component, wanted, 2, found), Services::kNoneLoaded);
    EXPECT_EQ(found, nullptr);
    const QORDocument& authored = Load(component, Key::Authoring());
    EXPECT_EQ(Services::GetFirstLoadedDocumentWithPriority(component, wanted, 2, found), 1);
    EXPECT_EQ(found, &authored);
    EXPECT_EQ(Services::GetFirstLoadedDocumentWithPriority(component, nullptr, 2, found), Services::kNoneLoaded);
}

TEST_F(PCSServices, FindALoadedDocumentAmongAnyNumberOfStreams)
{
    std::vector<Key> keys;
    for (int i = 0; i < 40; ++i)
        keys.emplace_back(QORTyxStreamDescriptorFormat_Authoring, "EXTENDED", "n" + std::to_string(i) + ".txt");
    const QORComponentId component = Keep(Product().CreateRepresentation("part"));
    std::vector<QORDocument*> documents;
    for (const Key& key : keys) {
        AddStoredStream(component, key, "QORPart");
        documents.push_back(&Load(component, key));
    }

    QORDocument* found = nullptr;
    EXPECT_EQ(Services::GetFirstLoadedDocumentWithPriority(component, &keys.back(), 1, found), 0);
    EXPECT_EQ(found, documents.back());
}

TEST_F(PCSServices, PreferTheDerivedStreamInCollaborativeAccess)
{
    const QORComponentId component =
        NewComponent({{Key::Authoring(), "QORPart"}, {Key::AuthoringDerivedFromCollaborative(), "QORPart"}});
    const QORDocument& authored = Load(component, Key::Authoring());
    const QORDocument& derived = Load(component, Key::AuthoringDerivedFromCollaborative());
    QORDocument* found = nullptr;
    EXPECT_EQ(Services::GetFirstLoadedDocumentWithPriority(component, &Key::Authoring(), 1, found), 0);
    EXPECT_EQ(found, &authored);

    EXPECT_TRUE(SUCCEEDED(QORTyxComponentStreamsAccess(component).GetMediator()->SwitchStreamsAccess(
        RepRefDataAccess::CollaborativeAccess)));
    EXPECT_EQ(Services::GetFirstLoadedDocumentWithPriority(component, &Key::Authoring(), 1, found), 0);
    EXPECT_EQ(found, &derived);
}

}  // namespace
