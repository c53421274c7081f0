// The first line as each kind of expression of the relationship dictionary, checked and computed; the second as the
// name of a semantic relation. The expressions are also read where the dictionary puts them, in the check of a
// component whose relations depend on each other, so that the atoms that need a relation under check are reached.

#include "support/ComponentLinks.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrComponentRelationValidity.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/integrity/expressions/QORTyxIgrPatternValidityExpression.h"
#include "varnholt/integrity/expressions/QORTyxIgrSizeConstraint.h"
#include "varnholt/integrity/expressions/QORTyxSNLExpression.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORIxoBag.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"
#include "varnholt/relations/access/QORTyxRelationSnapshotSpecification.h"
#include "varnholt/relations/access/QORTyxRestrictedServicesForPLMIntegrity.h"

#include <cstdlib>
#include <deque>

namespace {

using Data = QORTyxIgrComponentData;
using Specification = QORTyxRelationSnapshotSpecification;
using Services = QORTyxRestrictedServicesForPLMIntegrity;

TrelmIDicSemanticRelation& Declare(const char* name)
{
    const auto relation = QORMakeRef<TrelmIDicSemanticRelation>();
    relation->name = name;
    if (FAILED(GetTrelmIDicMgr()->AddSemanticRelation(relation)))
        std::abort();
    return *relation;
}

QORComponentId PathOf(const std::vector<QORComponentId>& elements)
{
    QORComponentId path;
    static_cast<void>(QORComponentId::GetComplexId_(elements, path));  // null for no path
    return path;
}

/// A connection of the root whose "Target" points at a port through an instance, and whose "Support" points at that
/// instance, so that the path of the first begins with that of the second.
struct World {
    World()
    {
        QORPLMIdentificationAccessToolbox::OverrideActivation("PLMIntegrity_IntegrityUnit_CompliantReroute", true);
        varnholt::host::StartModeler();
        QORSession::Create_Session("fuzz");
        QORDocument* document = nullptr;
        if (QORDocumentServices::New("QORPart", document) != S_OK)
            std::abort();
        for (const char* role : {"Target", "Support"})
            if (FAILED(GetTrelmIDicMgr()->AddRole(role)))
                std::abort();

        const QORComponentId root = product.CreateReference("Root");
        const QORComponentId part = product.CreateReference("Part");
        if (FAILED(guard.InsertRoot(root)))
            std::abort();
        const QORComponentId instance = product.CreateInstance(root, part);
        const QORComponentId port = product.CreatePort(part, "port");
        pointed = PathOf({instance, port});
        elsewhere = PathOf({product.CreateInstance(root, part), port});
        connection = product.CreateConnection(root);
        if (FAILED(product.Create({PLMType_CoreEntity}, entity)) || FAILED(guard.InsertRoot(entity)))
            std::abort();

        if (FAILED(Link(*document, {"Target"}).PointAt(pointed))
            || FAILED(Link(*document, {"Support"}).PointAt(instance)))
            std::abort();
    }

    varnholt::test::ComponentLink& Link(QORDocument& document, varnholt::test::LinkKind kind)
    {
        return links.emplace_back(document, connection, kind);
    }

    /// Each relation of the connection, once as it is and once with the target proposed elsewhere.
    void CheckConnection() const
    {
        Services::SetFineReport(true);
        for (const bool proposed : {false, true}) {
            QORTyxRelationSnapshotSpecificationIterator relations(
                QORIPLMComponent_var(connection.GetObjectInSession()).Get());
            relations.Complete(Specification::Purpose::Integrity);
            for (const QORRef<Specification>& relation : relations.GetSpecifications()) {
                // Any answer will do: only a crash is a finding.
                static_cast<void>(relation->SetTargetId(proposed ? elsewhere : QORComponentId()));
            }
            QORRef<QORError> error;
            static_cast<void>(QORTyxIgrComponentRelationValidity::IsComponentValid(relations, error.Out()));
        }
        Services::SetFineReport(false);
    }

    varnholt::ProductStructure product = varnholt::ProductStructure::Authoring();
    QORPLMLifeGuard guard;
    std::deque<varnholt::test::ComponentLink> links;
    TrelmIDicSemanticRelation& checked = Declare("Target");
    TrelmIDicSemanticRelation& other = Declare("Other");
    QORComponentId pointed;
    QORComponentId elsewhere;
    QORComponentId connection;
    QORComponentId entity;
};

void CheckSyntax(const QORUnicodeString& text)
{
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxIgrType(text).CheckSyntax(false));
    static_cast<void>(QORTyxIgrSizeConstraint(text).CheckExpression(true));
    static_cast<void>(QORTyxIgrPatternValidityCondition(text).CheckExpression(false));
    static_cast<void>(QORTyxIgrPatternValidityCondition(text).CheckExpression(true));
    static_cast<void>(QORTyxSNLExpressionForRelation(text).CheckExpression(false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World& world = *new World;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const QORUnicodeString text = input.substr(0, lineEnd);
    CheckSyntax(text);

    world.checked.sizeConstraint = text;
    world.checked.patterns = {{.name = "A", .validityCondition = text},
                              {.name = "B", .lastAuthorizedType = text},
                              {.name = "C", .pathOfInstances = {{.beginWith = {{text, text}}}}},
                              {.name = "D", .pathOfInstances = {{.allInstances = {{text}}}}},
                              {.name = "E"}};
    world.checked.contexts = {{TrelmIDicSRContextConstraint::Kind::Explicit, text}, {.validityCondition = text}};
    world.other.name = lineEnd == std::string_view::npos ? input : input.substr(lineEnd + 1);
    world.other.patterns = {{.name = "F", .validityCondition = text}, {.name = "G", .lastAuthorizedType = text}};

    Services::SetNormalizationSupport(size % 2 == 1);
    for (const QORComponentId& pointing : {world.connection, world.entity})
        // Any answer will do: only a crash is a finding.
        static_cast<void>(
            QORTyxIgrRelationChecker("Target", "Reference", world.pointed, pointing).IsRelationValid(true));
    // The size would refuse most relations before their patterns are read.
    world.checked.sizeConstraint.reset();
    world.CheckConnection();

    QOR_ASSERT(!Data::_Checker && !Data::_Iterator && !Data::_RelationDic && !Data::_CurrentRelation);
    QOR_ASSERT(!Data::_ComputingIntegrityGroups && !Data::_CheckingValidityCondition && !Data::_CheckingContext);
    return 0;
}
