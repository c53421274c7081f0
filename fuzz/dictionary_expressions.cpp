// The first line as each kind of expression of the relationship dictionary, checked and computed; the second as the
// name of a semantic relation.

#include "varnholt/integrity/checker/QORTyxIgrComponentData.h"
#include "varnholt/integrity/checker/QORTyxIgrRelationChecker.h"
#include "varnholt/integrity/expressions/QORTyxIgrPatternValidityExpression.h"
#include "varnholt/integrity/expressions/QORTyxIgrSizeConstraint.h"
#include "varnholt/integrity/expressions/QORTyxSNLExpression.h"
#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/identifiers/QORPLMIdentificationAccessToolbox.h"

namespace {

TrelmIDicSemanticRelation& Declare(const char* name)
{
    const auto relation = QORMakeRef<TrelmIDicSemanticRelation>();
    relation->name = name;
    GetTrelmIDicMgr()->AddSemanticRelation(relation);
    return *relation;
}

struct World {
    World()
    {
        QORPLMIdentificationAccessToolbox::OverrideActivation("PLMIntegrity_IntegrityUnit_CompliantReroute", true);
        const auto product = varnholt::ProductStructure::Authoring();
        const QORComponentId root = product.CreateReference("Root");
        const QORComponentId part = product.CreateReference("Part");
        product.CreateInstance(root, part);
        QORComponentId::GetComplexId_({product.CreateInstance(root, part), product.CreatePort(part, "port")}, pointed);
        connection = product.CreateConnection(root);
        product.Create({PLMType_CoreEntity}, entity);
    }

    TrelmIDicSemanticRelation& checked = Declare("Target");
    TrelmIDicSemanticRelation& other = Declare("Other");
    QORComponentId pointed;
    QORComponentId connection;
    QORComponentId entity;
};

void CheckSyntax(const QORUnicodeString& text)
{
    QORTyxIgrType(text).CheckSyntax(false);
    QORTyxIgrSizeConstraint(text).CheckExpression(true);
    QORTyxIgrPatternValidityCondition(text).CheckExpression(false);
    QORTyxIgrPatternValidityCondition(text).CheckExpression(true);
    QORTyxSNLExpressionForRelation(text).CheckExpression(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static World& world = *new World;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const QORUnicodeString text = input.substr(0, lineEnd);
    CheckSyntax(text);

    world.checked.patterns = {{.name = "A", .validityCondition = text},
                              {.name = "B", .lastAuthorizedType = text},
                              {.name = "C", .pathOfInstances = {{.beginWith = {{text}}}}},
                              {.name = "D"}};
    world.checked.contexts = {{TrelmIDicSRContextConstraint::Kind::Explicit, text}, {.validityCondition = text}};
    world.other.name = input.substr(lineEnd + 1);
    world.other.patterns = {{.name = "E", .validityCondition = text}};
    for (const QORComponentId& pointing : {world.connection, world.entity})
        QORTyxIgrRelationChecker("Target", "Reference", world.pointed, pointing).IsRelationValid(true);

    using Data = QORTyxIgrComponentData;
    QOR_ASSERT(!Data::_Checker && !Data::_RelationDic && !Data::_ComputingIntegrityGroups);
    return 0;
}
