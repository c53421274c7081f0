#include "varnholt/lifecycle/graph/QORLifeCycleEntityHT.h"

#include "varnholt/lifecycle/graph/QORLifeCycleTraceManager.h"
#include "varnholt/platform/errors/Assertions.h"

bool QORLifeCycleEntityHT::InsertEntity(QORLifeCycleEntity* entity)
{
    QOR_ASSERT_TEXT(entity, "iEntity");
    if (!m_index.insert(entity).second)
        return false;
    m_entities.Append(entity);
    return true;
}

QORLifeCycleEntity* QORLifeCycleEntityHT::SearchEntity(QORLifeCycleEntity& entity) const
{
    const auto found = m_index.find(&entity);
    return found == m_index.end() ? nullptr : *found;
}

QORLifeCycleEntity& QORLifeCycleEntityHT::operator[](int position) const
{
    QOR_ASSERT_TEXT(position > 0 && position <= Size(), "iPos>0 && iPos <= Size()");
    return *m_entities[position];
}

void QORLifeCycleEntityHT::Purge()
{
    // All lists first, so that no release frees a chain of entities recursively.
    if (m_management == LifeMngt::PurgeLists) {
        for (const auto& entity : m_entities)
            entity->Purge();
    }
    m_index.clear();
    m_entities.RemoveAll();
}

void QORLifeCycleEntityHT::Dump(const char* prefix, const char* comments) const
{
    QOR_ASSERT(prefix);
    QOR_ASSERT(comments);
    varnholt::DumpEntities(m_entities, prefix, comments, false);
}

void varnholt::DumpEntities(const QORLifeCycleEntityList& entities, const char* prefix, const char* comments,
                            bool tellsEmpty)
{
    QORLifeCycleTraceManager* const trace = ActiveLifeCycleTrace();
    if (!trace)
        return;

    trace->AppendTrace("\n##%s## %s\n", prefix, kLifeCycleTraceRule);
    trace->AppendTrace("##%s## %s", prefix, comments);
    trace->AppendTrace("\n##%s## %s\n", prefix, kLifeCycleTraceRule);
    for (const auto& entity : entities)
        trace->AppendTrace("##%s## %s\n", prefix, entity->ToUnicodeString().ConvertToChar());
    if (tellsEmpty && entities.IsEmpty())
        trace->AppendTrace("##%s## ==> Empty list !!!\n", prefix);
    trace->AppendTrace("##%s## %s\n", prefix, kLifeCycleTraceRule);
}
