#pragma once

#include "support/ConstraintTest.h"
#include "varnholt/host/repository/Repository.h"
#include "varnholt/reroute/requests/QORTyxRerouteAssistantManagerAccess.h"

namespace varnholt::test {

/// Launches reroutes over the typed product of the constraint tests, whose components are linkable as a repository
/// makes them.
class RerouteTest : public ConstraintTest {
protected:
    using Access = QORTyxRerouteAssistantManagerAccess;
    using Assistant = QORTyxRerouteAssistant;
    using Proposal = QORTyxProposedRerouteTarget;

    HRESULT Launch(QORTyxRerouteRequest& request, QORITyxLinkAccessListener* listener = nullptr)
    {
        m_launched.reset();
        return Access::LaunchRerouteOperation(request, m_launched, listener);
    }

    /// Launches an assisted reroute of one link, with a request that lives as long as the launch.
    HRESULT LaunchAssistedReroute(const ComponentLink& link)
    {
        m_request = std::make_unique<QORTyxRerouteRequest>();
        m_request->AddAssistedReroute(&Output(link));
        return Launch(*m_request);
    }

    /// The assistants of the launch, in their order.
    std::vector<Assistant*> Assistants()
    {
        std::vector<Assistant*> assistants;
        while (Assistant* const assistant = ++*m_launched)
            assistants.push_back(assistant);
        return assistants;
    }

    /// The only assistant of the launch.
    Assistant& Only()
    {
        const std::vector<Assistant*> assistants = Assistants();
        if (assistants.size() != 1)
            throw std::runtime_error("the launch has " + std::to_string(assistants.size()) + " assistants");
        return *assistants.front();
    }

    static std::vector<Proposal*> Proposals(const Assistant& assistant)
    {
        std::unique_ptr<QORTyxProposedRerouteTargetIterator> iterator;
        EXPECT_EQ(assistant.GetProposedTargetIterator(iterator), S_OK);
        std::vector<Proposal*> proposals;
        while (Proposal* const proposal = iterator->Next())
            proposals.push_back(proposal);
        return proposals;
    }

    static std::vector<QORComponentId> Targets(const Assistant& assistant)
    {
        std::vector<QORComponentId> targets;
        for (const Proposal* const proposal : Proposals(assistant))
            targets.push_back(proposal->GetTarget());
        return targets;
    }

    /// Gives the input link of an import of `input` in `context`, whose links come from the component itself.
    ComponentLink& Import(const QORComponentId& holder, const QORComponentId& context, const QORComponentId& input)
    {
        ComponentLink& consumer = Link(holder, holder, {"Import"});
        ComponentLink& contextLink = Link(holder, context, {.role = "Context", .fromComponent = true});
        ComponentLink& inputLink = Link(holder, input, {.role = "Input", .fromComponent = true});
        consumer.Link().GetFactory().CreateContextualLink(consumer.Link(), contextLink.Link(), inputLink.Link());
        return inputLink;
    }

    /// Places a layout in the axle whose context, the axle as it is used in the front axle, takes two inputs: the
    /// left wheel of that axle, and the boot.
    void ImportIntoTheLayoutOfTheAxle()
    {
        layout = Keep(m_product.CreateRepresentation("Layout"));
        placed = Keep(m_product.CreateInstance(axle, layout));
        m_inputs = {&Import(layout, PathOf({front, placed}), PathOf({front, left})),
                    &Import(layout, PathOf({front, placed}), boot)};
    }

    /// A new version of a reference, with an instance of the same reference under the same name.
    QORComponentId NewVersion(const QORComponentId& reference)
    {
        return Keep(LoadVersionOf(m_product, reference, ProductStructure::Kinship::MajorVersion));
    }

    host::Repository m_repository{m_folder.Path("repository")};
    std::unique_ptr<QORTyxRerouteRequest> m_request;  // of LaunchAssistedReroute
    std::unique_ptr<Access> m_launched;
    QORComponentId layout, placed;  // of ImportIntoTheLayoutOfTheAxle
    std::vector<ComponentLink*> m_inputs;
};

}  // namespace varnholt::test
