#pragma once

#include "support/PointingObjects.h"
#include "support/RecordingSource.h"
#include "support/SessionTest.h"
#include "support/platform/Reports.h"
#include "varnholt/links/objects/QORTyxLinkFactory.h"
#include "varnholt/links/objects/QORTyxLinkInterface.h"
#include "varnholt/links/services/QORTyxLinkApplicativeServices.h"
#include "varnholt/naming/solvers/LinkResolutionCodes.h"

#include <array>
#include <cstddef>
#include <deque>

namespace varnholt::test {

using testing::ElementsAre;
using testing::IsEmpty;
using SynchroState = QORTyxLink::SynchroState;

/// A feature "user" in an assembly, and the features "first" and "second" in a part.
class LinkTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        m_assembly = &NewDocument();
        m_part = &NewDocument();
        m_user = &AddFeature(*m_assembly, "user");
        m_first = &AddFeature(*m_part, "first", 1);
        m_second = &AddFeature(*m_part, "second", 2);
    }

    RecordingSource& NewSource(const char* attribute = "input", Feature* owner = nullptr)
    {
        return m_sources.emplace_back(owner ? *owner : *m_user, attribute);
    }

    static RecordingSource& Point(RecordingSource& source, QORBaseUnknown* target)
    {
        EXPECT_EQ(QORTyxLink::CreateLink(QORILinkableObject_var(target).Get(), source), S_OK);
        return source;
    }

    RecordingSource& Attach(unsigned id, const char* attribute = "input")
    {
        RecordingSource& source = NewSource(attribute);
        EXPECT_EQ(QORTyxLink::GetLink(id, source), S_OK);
        return source;
    }

    /// Points `N` sources at new features "target" of the part, saves both documents, opens the assembly alone again
    /// and attaches a new source to each of those links, whose ids are 1 to `N`.
    template <std::size_t N>
    std::array<RecordingSource*, N> ReopenWithLinksToNewTargets()
    {
        for (std::size_t i = 0; i < N; ++i)
            Point(NewSource(), &AddFeature(*m_part, "target"));
        SaveAndReopen();
        std::array<RecordingSource*, N> sources{};
        for (std::size_t i = 0; i < N; ++i)
            sources[i] = &Attach(static_cast<unsigned>(i + 1));
        return sources;
    }

    /// Saves both documents, and opens the assembly alone in a new session.
    void SaveAndReopen()
    {
        SaveAs(*m_part, "part.QORPart");
        SaveAs(*m_assembly, "assembly.QORPart");
        Reopen();
    }

    void Reopen(const char* file = "assembly.QORPart")
    {
        RestartSession();
        m_assembly = &Open(file);
        m_user = &GetFeature(*m_assembly, "user");
        m_part = nullptr;
        m_first = m_second = nullptr;
    }

    /// The consumer, the context and the input take the next three ids.
    std::array<QORTyxLinkInterface*, 3> MakeContextualLink()
    {
        Feature& go = AddFeature(*m_assembly, "go-between");
        RecordingSource& context = NewSource("context", &go);
        RecordingSource& input = NewSource("input", &go);
        context.metaData = &LinkMetaData("Context");
        input.metaData = &LinkMetaData("Input");
        const std::array members = {&Point(NewSource("consumer"), &go).link->GetLinkInterface(),
                                    &Point(context, m_first).link->GetLinkInterface(),
                                    &Point(input, m_second).link->GetLinkInterface()};
        Factory().CreateContextualLink(*members[0], *members[1], *members[2]);
        return members;
    }

    QORTyxLinkFactory& Factory() const { return *QORTyxLinkFactory::GetFactoryOfDocument(*m_assembly); }

    /// The alias of the feature that the link binds to; empty when it does not.
    static std::string TargetName(QORTyxGenericLinkInterface& link)
    {
        QORRef<QORILinkableObject> target;
        // The alias is empty for a link that does not bind.
        static_cast<void>(link.Bind(target.Out()));
        Feature* const feature = QORSysDynamicCast<Feature>(QORImplOf(target.Get()));
        return feature ? feature->GetAlias().ToStdString() : "";
    }

    static HRESULT LoadedTargetResult(QORTyxLink& link)
    {
        QORRef<QORBaseUnknown> target;
        return link.GetLoadedTarget(target.Out());
    }

    static SynchroState StateOf(const QORTyxGenericLinkInterface& link)
    {
        auto state = SynchroState::Undetermined;
        EXPECT_EQ(link.IsSynchronized(state), S_OK);
        return state;
    }

    QORDocument* m_assembly = nullptr;
    QORDocument* m_part = nullptr;
    Feature* m_user = nullptr;
    Feature* m_first = nullptr;
    Feature* m_second = nullptr;
    std::deque<RecordingSource> m_sources;
};

}  // namespace varnholt::test
