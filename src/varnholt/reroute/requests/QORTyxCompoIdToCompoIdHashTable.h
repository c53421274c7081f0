#pragma once

#include "varnholt/platform/components/QORComponentId.h"

#include <unordered_map>

/// Gives components another component each, for the callers of a reroute.
class QORTyxCompoIdToCompoIdHashTable {
public:
    explicit QORTyxCompoIdToCompoIdHashTable(std::size_t expectedSize = 0)
        : m_values(expectedSize)
    {
    }

    /// S_FALSE, and no change, when the key has a value already. A null id is equal to no key.
    [[nodiscard]] HRESULT Put(const QORComponentId* key, const QORComponentId* value)
    {
        if (!key || !value)
            return E_FAIL;
        return YesOrNo(key->IsNull() || m_values.emplace(*key, *value).second);
    }

    /// S_FALSE when there is none.
    [[nodiscard]] HRESULT Get(const QORComponentId& key, QORComponentId& value) const
    {
        const auto found = m_values.find(key);
        if (found == m_values.end())
            return S_FALSE;
        value = found->second;
        return S_OK;
    }

private:
    std::unordered_map<QORComponentId, QORComponentId> m_values;
};
