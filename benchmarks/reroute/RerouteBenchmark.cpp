/*
 * Measures two jobs on links from connections to ports: listing and checking the relations of one
 * connection, and rerouting many connections after the part they point at has moved. Assembly
 * builds the session, the product and the links, and it is made before the clock starts.
 * ListAndCheck varies the ports of a single connection, while RerouteAfterMove varies the
 * connections and keeps ten ports. Each measurement builds an assembly of its own.
 */
#include "support/ComponentLinks.h"
#include "support/Figures.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentRelationValidity.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/components/QORProxySpace.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"
#include "varnholt/reroute/user_actions/QORUFOReroute.h"
#include "varnholt/reroute/user_actions/QORUFOServiceOutput.h"

#include <deque>

using namespace varnholt;
using namespace varnholt::bench;

namespace {

// The elements go from the outside in: the instance under the root first, then the port inside its
// part.
QORComponentId PathOf(const std::vector<QORComponentId>& elements)
{
    QORComponentId path;
    Require(SUCCEEDED(QORComponentId::GetComplexId_(elements, path)), "path");
    return path;
}

/// A session with connections that each point at all the ports of one part, under a size, a pattern and a context.
class Assembly {
public:
    Assembly(std::size_t connectionCount, std::size_t portCount)
    {
        host::StartModeler();
        QORSession::Create_Session("bench");
        // The relation type is declared before the connections and links that are made under it.
        DeclareConstraints();
        QORDocument* document = nullptr;
        Require(QORDocumentServices::New("QORPart", document) == S_OK, "new document");

        product = ProductStructure::Authoring();
        const QORComponentId root = product.CreateReference("Root");
        const QORComponentId part = product.CreateReference("Part");
        Require(SUCCEEDED(m_guard.emplace().InsertRoot(root)), "guard");
        instance = product.CreateInstance(root, part);
        // An instance of another reference under the same root, which has no links and is there as
        // the destination of the move.
        elsewhere = product.CreateInstance(root, product.CreateReference("Elsewhere"));
        std::vector<QORComponentId> targets;
        while (targets.size() < portCount)
            targets.push_back(PathOf({instance, product.CreatePort(part, "port")}));

        // Makes connectionCount times portCount links: 1'000 connections with 10 ports have
        // 10'000. The member connection is overwritten in each pass and ends as the last one made,
        // which is the only one when the count is 1.
        for (std::size_t i = 0; i < connectionCount; ++i) {
            connection = product.CreateConnection(root);
            for (const QORComponentId& target : targets)
                Require(SUCCEEDED(m_links.emplace_back(*document, connection).PointAt(target)), "link");
        }
    }

    ~Assembly()
    {
        // The guard goes before the session does, as members would otherwise be destroyed only
        // after this body.
        m_guard.reset();
        QORSession::Delete_Session("bench");
    }

    ProductStructure product{QORProxySpace()};
    QORComponentId instance;
    QORComponentId elsewhere;
    QORComponentId connection;

private:
    static void DeclareConstraints()
    {
        // Runs for each Assembly, so the same name is declared many times in one program, and a
        // repeated declaration has to succeed as well.
        const auto relation = QORMakeRef<TrelmIDicSemanticRelation>();
        relation->name = "Default";
        relation->sizeConstraint = "Path[1ltesize]";
        relation->patterns = {{.name = "OnPort", .lastAuthorizedType = "[PLMCorePort]"}};
        relation->contexts.emplace_back();
        Require(SUCCEEDED(GetTrelmIDicMgr()->AddSemanticRelation(relation)), "relation");
    }

    std::optional<QORPLMLifeGuard> m_guard;
    std::deque<test::ComponentLink> m_links;
};

double ListAndCheck(std::size_t relationCount)
{
    const Assembly assembly(1, relationCount);
    // A static setting that outlasts the assembly, so it is switched off again below, before other
    // figures run.
    QORTyxRestrictedServicesForPLMIntegrity::SetFineReport(true);
    const double seconds = SecondsOnce([&] {
        QORTyxRelationSnapshotSpecificationIterator relations(
            QORIPLMComponent_var(assembly.connection.GetObjectInSession()).Get());
        relations.Complete(QORTyxRelationSnapshotSpecification::Purpose::Integrity);
        // The list has to be completed before it is counted. The check keeps a list with relations
        // left out from passing as a fast one.
        Require(relations.GetSpecifications().size() == relationCount, "list");
        QORRef<QORError> error;
        Require(QORTyxIgrComponentRelationValidity::IsComponentValid(relations, error.Out()) == S_OK, "check");
    });
    QORTyxRestrictedServicesForPLMIntegrity::SetFineReport(false);
    return seconds;
}

double RerouteAfterMove(std::size_t componentCount)
{
    const Assembly assembly(componentCount, 10);
    QORComponentId moved;
    // The move itself is not timed. It leaves the links pointing along the old path, which gives
    // the reroute its work.
    Require(assembly.product.Move(assembly.instance, assembly.elsewhere, moved) == S_OK, "move");
    // Timed once for each assembly: a second reroute would start from links that have already been
    // dealt with.
    return SecondsOnce([&] {
        QORRef<QORUFOServiceOutput> output;
        const HRESULT result = QORUFOReroute::RelationalRerouteOnUserAction(
            assembly.product.GetSpace(), assembly.product.GetUserActions(), output.Out());
        // The output is looked at only after S_OK, and it must name no relation.
        Require(result == S_OK && !output->GetRelation(), "reroute");
    });
}

}  // namespace

QOR_FIGURE(list_and_check_relations_growth, 15)
{
    // The median is taken over whole calls, so each sample has a new assembly. 10'000 relations
    // against 1'000 give about 10 if the cost is in proportion.
    return Median([] { return ListAndCheck(10'000); }) / Median([] { return ListAndCheck(1'000); });
}

QOR_FIGURE(reroute_after_move_growth, 15)
{
    // With ten ports each, this compares 10'000 links with 1'000.
    return Median([] { return RerouteAfterMove(1'000); }) / Median([] { return RerouteAfterMove(100); });
}
