/*
 * Checks the session service that manages the streams and documents around a main stream: creating
 * the linkable and the viewable stream, marking documents as linkable, and detaching, caching and
 * loading documents. One test judges whether side streams are up to date; there a stream follows
 * another when its synchro number equals the watermark of the other. Where the content does not
 * matter, or must be unreadable, streams are only described and have no document behind them.
 * Exact result codes are compared throughout, since S_OK and S_FALSE are both successes but give
 * different answers.
 */
#include "support/StreamsTest.h"
#include "varnholt/base/settings/QORIQORBack.h"
#include "varnholt/platform/cache/QORRuzBepGenerator.h"
#include "varnholt/platform/collections/CORBAAny.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/SoftwareLevel.h"
#include "varnholt/storage/properties/QORIProperty.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"
#include "varnholt/streams/descriptors/QORITyxStreamDescriptor.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/saving/QORTyxStreamDescriptorSessionService.h"

// The documents of another system, which an application declares.
QOR_LATE_TYPE("QOROlvixDocument", "QORNonZYREXDocument");
// The two declarations form a chain, so this type is a foreign document by way of
// QOROlvixDocument. The test of the stream states uses it for the main stream, and shows that a
// QORPart in its place gives E_UNEXPECTED.
QOR_LATE_TYPE("QOROlvix3DDocument", "QOROlvixDocument");

namespace varnholt::test {
namespace {

using Service = QORTyxStreamDescriptorSessionService;

class LinkableStreams : public StreamsTest {
protected:
    /// A stream with its own watermark stamp.
    static void AddStamped(const Access& access, const Key& key, const char* lateType, int watermark, int synchro)
    {
        // The address leads to no content, which is enough because only the stamps are compared.
        QORRef<SD> added;
        Require(access.PrivAddStreamDescriptor(
                    {key, lateType, QORHovUrl("vault", "", "no content"), watermark, synchro, {}}, added),
                "PrivAddStreamDescriptor");
    }

    static std::string LinkableText(QORDocument& document)
    {
        // A document without a summary and one whose property holds no text both end up as "-".
        const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(&document, true);
        const CORBAAny value = summary ? summary->get_property_value("tyxGubLinkable") : CORBAAny();
        const QORUnicodeString* text = value.Get<QORUnicodeString>();
        return text ? text->ToStdString() : "-";
    }

    // The expected text is built from the running level, so it need not be changed for a new
    // release. Version 5, release 12 and service pack 3 would give "ZYREXV5R12FD3", or
    // "ZYREXV5R12" without the service pack.
    static std::string Level(bool withServicePack)
    {
        QORLevelInfo level;
        Require(QORGetZYREXLevelInfo(level) == QORLibSuccess ? S_OK : E_FAIL, "QORGetZYREXLevelInfo");
        std::string text = "ZYREXV" + std::to_string(level.version) + "R" + std::to_string(level.release);
        return withServicePack ? text + "FD" + std::to_string(level.servicePack) : text;
    }
};

TEST_F(LinkableStreams, EachOfTheTwoStreamsIsAddedOnceAndOnlyUnderItsOwnKey)
{
    const Access access = Described({{Key::Authoring(), "QORPart"}});
    const QORComponentId component = access.GetComponentId();
    const QORHovUrl nowhere("vault", "", "no content");
    const QORTyxStreamDescriptorQualifiers linkable{Key::AuthoringZYREXGubINZil(), "QORShape", nowhere, 0, 0, {}};
    const QORTyxStreamDescriptorQualifiers viewable{Key::AuthoringVisu(), "vmz", nowhere, 0, 0, {}};
    const QORTyxStreamDescriptorQualifiers olderVisu{Visu("ZYREXGubINZil"), "vmz", nowhere, 0, 0, {}};

    QORRef<QORBaseUnknown> sd;
    // The type "vmz" is right for a viewable stream; the key alone is wrong. The call after it
    // offers the viewable qualifiers to the linkable stream, and neither failure may set the
    // output.
    EXPECT_EQ(Service().CreateViewableSD(component, olderVisu, sd), E_INVALIDARG);
    EXPECT_EQ(Service().CreateLinkableSD(component, viewable, sd), E_INVALIDARG);
    EXPECT_FALSE(sd);

    ASSERT_EQ(Service().CreateLinkableSD(component, linkable, sd), S_OK);
    // The service returns the stream object that the representation itself holds, not a copy of
    // it.
    EXPECT_EQ(sd.Get(), access.GetSDByKey(Key::AuthoringZYREXGubINZil()));
    ASSERT_EQ(Service().CreateViewableSD(component, viewable, sd), S_OK);
    EXPECT_EQ(sd.Get(), access.GetSDByKey(Key::AuthoringVisu()));

    // A second one is refused before its qualifiers are looked at.
    EXPECT_EQ(Service().CreateLinkableSD(component, viewable, sd), E_FAIL);
    // The same qualifiers gave E_INVALIDARG at the start of the test; E_FAIL now means that the
    // existing stream was noticed first.
    EXPECT_EQ(Service().CreateViewableSD(component, olderVisu, sd), E_FAIL);
    // The main stream plus the two that were added; the refused calls left nothing behind.
    EXPECT_EQ(access.GetSDs().size(), 3u);
}

TEST_F(LinkableStreams, ALinkableDocumentNamesTheRunningLevel)
{
    // The output pointer must be null on entry. One that is already set is refused before a
    // document is made, as the unchanged count shows, so no document held by the caller is
    // overwritten.
    QORDocument* given = &NewDocument();
    const int documents = DocumentCount();
    EXPECT_EQ(Service().CreateLinkableGubDocument("QORPart", given), E_FAIL);
    EXPECT_EQ(DocumentCount(), documents);

    QORDocument* made = nullptr;
    ASSERT_EQ(Service().CreateLinkableGubDocument("QORPart", made), S_OK);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetType(), "QORPart");
    // Fixes the return type at compile time: callers get an unsigned char, which is why the
    // results are compared with 1 and 0.
    static_assert(std::is_same_v<decltype(Service().IsALinkableGubDocument(made)), unsigned char>);
    EXPECT_EQ(Service().IsALinkableGubDocument(made), 1);
    EXPECT_EQ(LinkableText(*made), Level(true));

    QORDocument& plain = NewDocument();
    EXPECT_EQ(Service().IsALinkableGubDocument(&plain), 0);
    ASSERT_EQ(Service().SetLinkable(&plain), S_OK);
    EXPECT_EQ(Service().IsALinkableGubDocument(&plain), 1);
    // A document marked afterwards names only version and release, while one created as linkable
    // also names the service pack.
    EXPECT_EQ(LinkableText(plain), Level(false));
}

TEST_F(LinkableStreams, TellsWhetherTheStreamsOfARepresentationOfAnotherSystemFollowItsMainStream)
{
    using enum Service::OlvixCheck;
    // The watermarks of the main and of the older-generation stream. They differ, so a synchro
    // number of 7 or 9 tells which of the two a stream follows, and 3 matches neither.
    constexpr int kMaster = 7;
    constexpr int kOlder = 9;
    struct Case {
        const char* name;
        int checks;
        std::optional<int> olderSynchro;
        std::optional<int> visuSynchro;
        HRESULT expected;
    };
    // An older stream with synchro 7 follows the main stream; with 3 it is stale, which gives
    // E_FAIL, or S_OK under Tolerant. A visualisation counts only under AlsoVisu: 7 follows the
    // main stream, 9 follows the older one and still gives S_FALSE unless Tolerant is set, and 3
    // is stale and gives S_OK. OnlyGlobalMaster skips both comparisons, so even 3 and 3 give S_OK.
    const Case cases[] = {
        {"all in synchro", 0, kMaster, std::nullopt, S_FALSE},
        {"with the visualisation", AlsoVisu, kMaster, kMaster, S_FALSE},
        {"no older-generation stream", 0, std::nullopt, std::nullopt, E_FAIL},
        {"no older-generation stream, visualisation asked", AlsoVisu, std::nullopt, kMaster, E_FAIL},
        {"stale older-generation stream", 0, 3, std::nullopt, E_FAIL},
        {"stale older-generation stream, tolerated", Tolerant, 3, std::nullopt, S_OK},
        {"visualisation of the older-generation stream", AlsoVisu, kMaster, kOlder, S_FALSE},
        {"the same, tolerant", AlsoVisu | Tolerant, kMaster, kOlder, S_OK},
        {"stale visualisation", AlsoVisu, kMaster, 3, S_OK},
        {"stale visualisation, not asked", 0, kMaster, 3, S_FALSE},
        {"only the main stream is asked for", OnlyGlobalMaster, 3, 3, S_OK},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each row starts from a representation without streams, so no stamp of an earlier row can
        // count.
        const Access access = Described({});
        AddStamped(access, Key::Authoring(), "QOROlvix3DDocument", kMaster, kMaster);
        // An empty optional means that the stream does not exist, which is another case than a
        // stale one.
        if (test.olderSynchro)
            AddStamped(access, Key::AuthoringZYREXGubINZil(), "QORPart", kOlder, *test.olderSynchro);
        if (test.visuSynchro)
            AddStamped(access, Key::AuthoringVisu(), "vmz", kMaster, *test.visuSynchro);
        EXPECT_EQ(Service().CheckOlvixRepRefState(access.GetComponentId(), test.checks), test.expected);
    }

    const Access part = Described({{Key::Authoring(), "QORPart"}});
    // A main stream of the wrong system is E_UNEXPECTED, unless OnlyGlobalMaster limits the
    // question to the main stream. Without a main stream even that flag does not help.
    EXPECT_EQ(Service().CheckOlvixRepRefState(part.GetComponentId(), 0), E_UNEXPECTED);
    EXPECT_EQ(Service().CheckOlvixRepRefState(part.GetComponentId(), OnlyGlobalMaster), S_OK);
    const Access empty = Described({});
    EXPECT_EQ(Service().CheckOlvixRepRefState(empty.GetComponentId(), OnlyGlobalMaster), E_UNEXPECTED);
}

TEST_F(LinkableStreams, ADetachedDocumentCanOnlyComeBackToAnEmptyStream)
{
    const QORComponentId part = NewRepresentation("part", 3);
    const QORComponentId other = NewRepresentation("other");
    SaveProduct(part);
    QORDocument& document = DocumentOf(part);
    QORRef<QORBaseUnknown> sd;
    // The document belongs to part, so detaching it from another component is refused and it stays
    // where it is.
    EXPECT_EQ(Service().DetachDocumentOfComponent(document, other, sd), E_FAIL);
    ASSERT_EQ(Service().DetachDocumentOfComponent(document, part, sd), S_OK);
    const SD* const detached = QORSysDynamicCast<SD>(sd.Get());
    ASSERT_TRUE(detached);
    EXPECT_EQ(detached, Access(part).GetSDByKey(Key::Authoring()));
    EXPECT_FALSE(detached->GetDocument());
    EXPECT_TRUE(detached->HasFlag(SD::DocumentDetached));
    // The document has already left the part. This failure must also leave sd as it was, since the
    // reattachment below passes it on.
    EXPECT_EQ(Service().DetachDocumentOfComponent(document, part, sd), E_FAIL);

    ASSERT_EQ(Service().ReattachDocumentToComponent(document, {}, sd.Get(), QORHovUrl()), S_OK);
    EXPECT_EQ(detached->GetDocument(), &document);
    EXPECT_FALSE(detached->HasFlag(SD::DocumentDetached));
    // The three refusals differ in their cause: the stream has its document back, no stream is
    // given, and another document is offered to a stream that is filled.
    EXPECT_EQ(Service().ReattachDocumentToComponent(document, {}, sd.Get(), QORHovUrl()), E_FAIL);
    EXPECT_EQ(Service().ReattachDocumentToComponent(document, {}, nullptr, QORHovUrl()), E_FAIL);
    EXPECT_EQ(Service().ReattachDocumentToComponent(DocumentOf(other), {}, sd.Get(), QORHovUrl()), E_FAIL);
}

TEST_F(LinkableStreams, ADocumentGoesToTheCacheInTheFormatOfTheOlderGenerationButAnUnloadedStreamCannot)
{
    const QORComponentId part = NewRepresentation("part", 3);
    QORRuzBepGenerator generator;
    Service::FileStreamers streamers;
    Service::UsageContexts contexts;
    ASSERT_EQ(Service().StreamDocumentAsQORBackInCache(DocumentOf(part), "", generator, streamers, contexts), S_OK);
    EXPECT_EQ(streamers.Size(), 1);
    ASSERT_EQ(contexts.size(), 1u);
    // Preset to true, so the check passes only if IsActive really writes false: the state for
    // saving back must not outlast the call that streamed the document.
    bool savingBack = true;
    ASSERT_EQ(QORTyxGetDwcProperty()->IsActive(savingBack), S_OK);
    EXPECT_FALSE(savingBack);

    // This stream is described but has no document loaded, so there is nothing to convert.
    const Access unloaded = Described({{Key::Authoring(), "QORPart"}});
    QORITyxStreamDescriptor_var sd = unloaded.GetSDByKey(Key::Authoring());
    EXPECT_EQ(
        Service().StreamConversionFromDocumentInCache(generator, sd.Get(), "vmz", {}, nullptr, streamers, contexts),
        E_FAIL);
    EXPECT_TRUE(FindIncident("ERR_TYX_1142"));
    // The failed conversion adds nothing to the two lists, which still hold the one entry each
    // from the first call.
    EXPECT_EQ(streamers.Size(), 1);
    EXPECT_EQ(contexts.size(), 1u);
}

TEST_F(LinkableStreams, ForcedLoadsEditStoredPartsAndFailForAStreamThatCannotBeRead)
{
    const QORComponentId part = NewRepresentation("part", 3);
    SaveProduct(part);
    SwitchTo(part, "PLM_Mode");
    QORListPtr<QORBaseUnknown> components;
    components.Append(part.GetObjectInSession());
    ASSERT_EQ(Service().TryForceLinkableStreamsLoad(components), S_OK);
    EXPECT_EQ(ModeOf(part), "AuthoringFullEdit_Mode");

    const Access unreadable = Described({{Key::Authoring(), "QORPart"}});
    // The part stays in the list and is already in full edit, so the failure below comes from the
    // stream without content.
    components.Append(unreadable.GetRepRef());
    EXPECT_EQ(Service().TryForceLinkableStreamsLoad(components), E_FAIL);
    // A load that fails leaves the representation in the mode it had before.
    EXPECT_EQ(ModeOf(unreadable.GetComponentId()), "PLM_Mode");
}

}  // namespace
}  // namespace varnholt::test
