#pragma once

#include <utility>

class QORComponentId;
class QORIxoRelation;
class QORRelationId;

// A visitor answers false to stop the visit.

class QORComponentIdVisitor {
public:
    virtual ~QORComponentIdVisitor() = default;
    virtual bool Visit(const QORComponentId& component) = 0;
};

class QORRelationIdVisitor {
public:
    virtual ~QORRelationIdVisitor() = default;
    virtual bool Visit(const QORRelationId& relation) = 0;
};

class QORIxoRelationVisitor {
public:
    virtual ~QORIxoRelationVisitor() = default;
    virtual bool Visit(QORIxoRelation& relation) = 0;
};

namespace varnholt {

template <class Visitor, class Item, class Function>
class FunctionVisitor final : public Visitor {
public:
    explicit FunctionVisitor(Function function)
        : m_function(std::move(function))
    {
    }
    bool Visit(Item item) override { return m_function(item); }

private:
    Function m_function;
};

/// `auto visitor = MakeComponentVisitor([&](const QORComponentId& id) { ...; return true; });`
template <class Function>
auto MakeComponentVisitor(Function function)
{
    return FunctionVisitor<QORComponentIdVisitor, const QORComponentId&, Function>(std::move(function));
}

template <class Function>
auto MakeRelationIdVisitor(Function function)
{
    return FunctionVisitor<QORRelationIdVisitor, const QORRelationId&, Function>(std::move(function));
}

template <class Function>
auto MakeRelationVisitor(Function function)
{
    return FunctionVisitor<QORIxoRelationVisitor, QORIxoRelation&, Function>(std::move(function));
}

}  // namespace varnholt
