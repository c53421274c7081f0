#pragma once

#include "varnholt/base/reporting/QORTyxUnknown.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/platform/object/Result.h"

#include <unordered_map>
#include <utility>
#include <vector>

/// What a descriptor hands out. It is lent: hold the descriptor for as long as it is used.
class QORTyxLinkAccessObject : public QORTyxUnknown {
public:
    /// What it stands for.
    virtual const void* GetKey() const = 0;
    /// Whether its descriptor is still valid.
    virtual bool CanAccess() const = 0;
};

/// Holds access objects by their keys, in the order of insertion.
template <class Object>
class QORTyxLinkAccessObjectTable {
public:
    /// No entry may have the same key.
    Object* Insert(QORRef<Object> object)
    {
        QOR_ASSERT_TEXT(object, "ipObj");
        const bool isNew = m_index.emplace(object->GetKey(), Entry{object.Get()}).second;
        QOR_ASSERT_TEXT(isNew, "! pObjInTable");
        m_objects.push_back(object.Get());
        m_references.push_back(std::move(object));
        return m_objects.back();
    }

    /// Null when there is none.
    Object* Locate(const void* key) const
    {
        QOR_ASSERT_TEXT(key, "ipCriteria");
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : found->second.object;
    }

    /// The entry stays in the table, but is neither counted nor visited.
    void Discard(const void* key)
    {
        const auto found = m_index.find(key);
        if (found != m_index.end() && !std::exchange(found->second.discarded, true))
            std::erase(m_objects, found->second.object);
    }

    int Count() const { return static_cast<int>(m_objects.size()); }
    auto begin() const { return m_objects.begin(); }
    auto end() const { return m_objects.end(); }

    /// Stops at the first failure. Answers what the last visit did; S_OK without one.
    template <class Visitor>
    [[nodiscard]] HRESULT ForEach(Visitor visit) const
    {
        HRESULT result = S_OK;
        for (auto object = begin(); object != end() && SUCCEEDED(result); ++object)
            result = visit(**object);
        return result;
    }

private:
    struct Entry {
        Object* object;
        bool discarded = false;
    };

    std::unordered_map<const void*, Entry> m_index;
    std::vector<Object*> m_objects;
    std::vector<QORRef<Object>> m_references;
};
