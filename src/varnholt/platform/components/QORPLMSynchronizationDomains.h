#pragma once

#include "varnholt/platform/collections/QORQuvAny.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

#include <cstdint>
#include <map>
#include <vector>

/// Attributes of one type, with the values that they had when a relation was last synchronised.
struct QORPLMSynchronizationDomainDatas {
    QORPLMTypeH type;
    QORQuvKeyValueBlock values{};
    /// The caller's own; carried along.
    std::uint8_t tag = 0;

    /// Whether a component of that type can have these attributes: it is a kind of `type`, or `type` is an extension.
    bool CheckMetaData(const QORPLMTypeH& componentType) const;
};

enum class QORPLMDomainStatus : std::uint32_t { Unknown = 0, Unreadable = 1, Synchronized = 2, Unsynchronized = 3 };

/// A relation with a domain is up to date as long as these attributes of its target keep their values.
struct QORPLMSynchronizationDomains {
    QORQuvKeyString key = "";
    std::vector<QORPLMSynchronizationDomainDatas> datas;
    QORPLMDomainStatus status = QORPLMDomainStatus::Unknown;
};

using QORPLMSynchronizationDomainArray = std::vector<QORPLMSynchronizationDomains>;

/// The attributes of a relation itself, by the type that declares them.
using QORPLMSRAttributes = std::map<QORPLMTypeH, QORQuvKeyValueBlock>;
