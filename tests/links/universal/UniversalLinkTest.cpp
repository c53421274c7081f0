#include "links/LinkTest.h"
#include "support/RepositoryTest.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/universal/OlderUniversalLinks.h"
#include "varnholt/links/universal/QORTyxTarvUniversalLink.h"
#include "varnholt/links/universal/UniversalLinks.h"
#include "varnholt/naming/path_objects/QORTyxVOUpdateFlavour.h"
#include "varnholt/naming/solvers/QORLinkSolver.h"
#include "varnholt/naming/symbolic_links/QORSymbolicLink.h"
#include "varnholt/platform/components/PLMIContextualLink.h"
#include "varnholt/platform/components/QORIComponent.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/virtual_objects/descriptors/PLMTyxVirtualObjectDescriptorImpl.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOServices.h"

namespace varnholt::test {
namespace {

using Descriptor = PLMTyxVirtualObjectDescriptorImpl;
using Flavour = QORTyxVOUpdateFlavour::UpdateFlavour;

/// An update contract that cannot give its function.
class BrokenContract final : public QORITyxUpdateContract {
    QOR_CLASS(BrokenContract, QORITyxUpdateContract);

public:
    HRESULT GetFunction(QORITyxFunction_var&) override { return E_ABORT; }
};

/// A new identifier of one element.
QORPLMID NewId()
{
    QORPLMID_Simple simple;
    EXPECT_EQ(S_OK, QORPLMID_Simple_Builder::GeneratePLMID("R", {QORPLMRepositoryLocation::kBinaryFormat, {7, 8}}, "T",
                                                           QORPLMID_Any::Generate(), QORPLMID_Any::Generate(),
                                                           QORPLMID_Any::Generate(), simple));
    return simple;
}

class UniversalLink : public LinkTest {
protected:
    static std::string KindOf(QORITyxUniversalLink* link)
    {
        return link ? std::string(QORImplOf(link)->GetMetaObject()->IsA()) : "none";
    }

    static QORBaseUnknown* Resolved(QORITyxUniversalLink& link)
    {
        QORRef<QORILinkableObject> target;
        return SUCCEEDED(link.Resolve(reinterpret_cast<void**>(&target.Out()), QORILinkableObject::ClassId()))
                   ? QORImplOf(target.Get())
                   : nullptr;
    }
};

TEST_F(UniversalLink, ToAnObjectOfADocumentHoldsThatObject)
{
    QORRef<QORITyxUniversalLink> link;
    ASSERT_EQ(QORTyxUniversalLinkFactory::Create(m_first, link.Out()), S_OK);
    EXPECT_EQ(KindOf(link.Get()), "QORTyxUniversalLinkTowardDocumentV2");
    EXPECT_EQ(Resolved(*link), m_first);

    // A descriptor that holds nothing but such an object makes the same link, which nothing locks.
    QORRef<QORITyxUniversalLink> described;
    ASSERT_EQ(
        QORTyxTarvUniversalLink::CreateV2(QORMakeRef<Descriptor>(QORListPtrQORBaseUnknown{m_second}), described.Out()),
        S_OK);
    EXPECT_EQ(KindOf(described.Get()), "QORTyxUniversalLinkTowardDocumentV2");
    EXPECT_EQ(Resolved(*described), m_second);

    // Through it, a link binds the object and knows it after the file.
    RecordingSource& source = NewSource();
    ASSERT_EQ(QORTyxLink::CreateLink(*described, source), S_OK);
    EXPECT_EQ(TargetName(*source.link), "second");
    SaveAndReopen();
    EXPECT_EQ(TargetName(*Attach(1).link), "second");
}

TEST_F(UniversalLink, RefusesWhatItCannotDesignate)
{
    QORRef<QORITyxUniversalLink> made;
    ASSERT_EQ(QORTyxUniversalLinkFactory::Create(m_first, made.Out()), S_OK);
    const auto nothing = QORMakeRef<Descriptor>();
    const auto notLinkable = QORMakeRef<BrokenContract>();
    const PLMITyxVirtualObjectDescriptor_var none;

    const struct {
        const char* what;
        std::function<HRESULT(QORITyxUniversalLink*&)> create;
        HRESULT expected;
    } cases[] = {
        {"an output that is set",
         [&](QORITyxUniversalLink*& link) { return QORTyxTarvUniversalLink::Create(m_first, link = made.Get()); },
         E_INVALIDARG},
        {"no descriptor", [&](QORITyxUniversalLink*& link) { return QORTyxTarvUniversalLink::CreateV2(none, link); },
         E_INVALIDARG},
        {"an empty descriptor",
         [&](QORITyxUniversalLink*& link) { return QORTyxTarvUniversalLink::CreateV2(nothing, link); }, E_INVALIDARG},
        {"no object in context",
         [&](QORITyxUniversalLink*& link) {
             return QORTyxTarvUniversalLink::CreateV2(static_cast<const QORTyxObjectInContext*>(nullptr), link);
         },
         E_INVALIDARG},
        {"no object, which answers no linkable object",
         [&](QORITyxUniversalLink*& link) {
             return QORTyxTarvUniversalLink::Create(static_cast<QORBaseUnknown*>(nullptr), link);
         },
         E_FAIL},
        {"an object that is not linkable",
         [&](QORITyxUniversalLink*& link) { return QORTyxTarvUniversalLink::Create(notLinkable.Get(), link); }, E_FAIL},
        {"a contract that fails",
         [&](QORITyxUniversalLink*& link) { return QORTyxTarvUniversalLink::Create(m_first, link, notLinkable.Get()); },
         E_ABORT},
        {"an identifier for nothing",
         [&](QORITyxUniversalLink*& link) { return QORTyxTarvUniversalLink::CreateFromPLMID(QORPLMID(), link); },
         E_INVALIDARG},
    };
    for (const auto& row : cases) {
        QORITyxUniversalLink* link = nullptr;
        EXPECT_EQ(row.create(link), row.expected) << row.what;
        if (link != made.Get()) {
            EXPECT_EQ(link, nullptr) << row.what;
            if (link)
                link->Release();
        }
    }
}

TEST_F(UniversalLink, OfTheFirstGenerationBindsTheTargetOfTheResultThatItWraps)
{
    QORSymbolicLink* const symbolicLink = QORSymbolicLink::create(m_first);
    ASSERT_TRUE(symbolicLink);
    const QORLinkSolver_var result = QORLinkSolver::CreateBinder(*symbolicLink, true, false);
    const auto older = QORMakeRef<QORTyxUniversalLinkWithULR>(result.Get());
    EXPECT_EQ(Resolved(*older), m_first);
    QORRef<QORILinkableObject> target;
    ASSERT_EQ(older->BindTarget(target.Out()), S_OK);
    EXPECT_EQ(QORImplOf(target.Get()), m_first);
    EXPECT_EQ(QORMakeRef<QORTyxUniversalLinkWithULR>(nullptr)->BindTarget(target.Out()), E_FAIL);
}

TEST_F(UniversalLink, TakesItsVirtualObjectUpdateFromTheFlavour)
{
    using enum QORTyxVOLegacy;
    const struct {
        std::optional<Flavour> flavour;
        QORTyxVOLegacy legacy;
    } cases[] = {
        {std::nullopt, Unspecified},
        {Flavour::NA, Unspecified},
        {Flavour::ContextOnly, ContextOnly},
        {Flavour::TargetOnly, TargetOnly},
        {Flavour::TargetInContext, TargetInContext},
        {Flavour::Neutral, Neutral},
    };
    const QORTyxUniversalLinkImpl::Ref link = QORTyxUniversalLinkImpl::CreateFromLinkableObject(*m_first);
    for (const auto& row : cases) {
        const QORTyxVOUpdateFlavour flavour(row.flavour.value_or(Flavour::NA));
        link->SetVOLegacyFromFlavour(row.flavour ? &flavour : nullptr);
        EXPECT_EQ(link->GetVOLegacy(), row.legacy) << static_cast<int>(row.flavour.value_or(Flavour::NA));
    }
}

TEST_F(UniversalLink, APartIntentPrefixesItsIdentifierWithAPath)
{
    const QORPLMID part = NewId();
    const QORListVal<QORPLMID> path{NewId(), NewId()};
    const QORListVal<QORPLMID> given = path;

    const QORTyxUniversalLinkImpl::Ref intent = QORTyxUniversalLinkImpl_CreatePublicPartIntent(part);
    intent->PrefixPLMIDWithPath(given);
    QORListVal<QORPLMID> whole = path;
    whole.Append(part);
    QORPLMID expected;
    EXPECT_EQ(S_OK, expected.DefineComplex(whole));
    EXPECT_EQ(intent->GetTargetPLMID(), expected);
    EXPECT_EQ(given, path);

    const QORTyxUniversalLinkImpl::Ref empty = QORTyxUniversalLinkImpl_CreatePublicPartIntent({});
    empty->PrefixPLMIDWithPath(given);
    EXPECT_EQ(S_OK, expected.DefineComplex(path));
    EXPECT_EQ(empty->GetTargetPLMID(), expected);
    EXPECT_TRUE(empty->IsEmpty());
}

/// Makes a feature a local copy of another one, which it then stands for as a target once contextual links are
/// absorbed. The original is a copy of nothing. The extension stays registered for the rest of the process, but the
/// original belongs to one test's session: without one, every feature is a copy of nothing.
class CopyOfAFeature final : public PLMIContextualLink {
    QOR_CLASS(CopyOfAFeature, PLMIContextualLink);

public:
    static inline QORBaseUnknown* original = nullptr;

    /// Forgets the original when the test that set it ends, before its session does.
    struct OriginalOfTheTest {
        explicit OriginalOfTheTest(QORBaseUnknown* object) { original = object; }
        ~OriginalOfTheTest() { original = nullptr; }
        OriginalOfTheTest(const OriginalOfTheTest&) = delete;
        OriginalOfTheTest& operator=(const OriginalOfTheTest&) = delete;
    };

    HRESULT GetDescriptor(PLMITyxVirtualObjectDescriptor_var& descriptor) override
    {
        if (!original || GetImpl() == original)
            return E_FAIL;
        descriptor = QORMakeRef<Descriptor>(QORListPtrQORBaseUnknown{original});
        return S_OK;
    }
};

TEST_F(UniversalLink, OfAnObjectFollowsWhatItsClassAnswersSinceTheObjectWasLinked)
{
    const auto convert = [](Feature* target) {
        return QORTyxVOServices::ConvertToUniversalLink(*QORILinkableObject_var(target));
    };
    QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::PLO_Absorption_CtxLink);
    QORPLMIdentificationAccessToolbox::ForceActivation(QORTyxLinkToolbox::PLO_Absorption_CtxLink,
                                                       QORPLMIdentificationAccessToolbox::kLinkSwitches);
    EXPECT_EQ(TargetName(*Point(NewSource("before"), m_first).link), "first");
    const QORTyxUniversalLinkImpl::Ref before = convert(m_first);
    EXPECT_EQ(Resolved(*before), m_first);

    // The features are made copies after the first link to one of them: what was made of it stays, the next links go
    // to what the copy stands for.
    const CopyOfAFeature::OriginalOfTheTest original(m_second);
    QORFillDictionary::RegisterExtension<CopyOfAFeature, PLMIContextualLink>(Feature::ClassName());
    EXPECT_EQ(Resolved(*before), m_first);
    EXPECT_EQ(Resolved(*convert(m_first)), m_second);
    EXPECT_EQ(Resolved(*convert(m_second)), m_second);
    EXPECT_EQ(TargetName(*Point(NewSource("after"), m_first).link), "second");
    EXPECT_EQ(TargetName(*Point(NewSource("other"), &AddFeature(*m_part, "third")).link), "second");
}

class ContextualTarget : public RepositoryTest {
protected:
    std::deque<RecordingSource> m_sources;
};

TEST_F(ContextualTarget, NeedsTheServiceOfContextualLinks)
{
    const QORComponentId bolt = NewReference("Bolt");
    const QORComponentId shape = NewRepresentation("Shape");
    const QORComponentId fastener = Keep(Product().CreateInstance(NewReference("Fastener"), bolt));
    const QORComponentId placed = Keep(Product().CreateInstance(bolt, shape));
    const auto descriptor = QORMakeRef<Descriptor>(PathOf({fastener, placed}));
    ASSERT_EQ(descriptor->SetTarget(&FeatureOf(shape)), S_OK);
    const Descriptor::Path context{QORIPLMComponent_var(fastener.GetObjectInSession()).Get()};
    ASSERT_EQ(descriptor->SetPathOfContextInstances(context), S_OK);
    QORITyxUniversalLink_var target;
    ASSERT_EQ(QORTyxTarvUniversalLink::CreateV2(descriptor.Get(), target.Out()), S_OK);

    // This program registers no such service.
    LogCapture log;
    Feature& user = AddFeature(NewDocument(), "user");
    RecordingSource& source = m_sources.emplace_back(user, "input");
    EXPECT_EQ(QORTyxLink::CreateLink(*target, source), E_FAIL);
    EXPECT_TRUE(log.Contains("AssertionFailed:PLMContextualLinkServices"));
    EXPECT_THAT(source.TakeNotices(), IsEmpty());

    RecordingSource& other = m_sources.emplace_back(user, "other");
    ASSERT_EQ(QORTyxLink::CreateLink(QORILinkableObject_var(&FeatureOf(shape)).Get(), other), S_OK);
    EXPECT_EQ(QORTyxLink::ChangeTarget(*other.link, *target), E_FAIL);
}

}  // namespace
}  // namespace varnholt::test
