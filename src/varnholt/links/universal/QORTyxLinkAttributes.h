#pragma once

#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORQuvKeyValueBlock.h"
#include "varnholt/platform/components/QORPLMSynchronizationDomains.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/text/QORQuvKeyString.h"

/// An attribute of a pointed component.
struct QORTyxTarvUniversalLink_Attribute {
    QORQuvKeyString name;
    QORPLMTypeH type;

    bool operator==(const QORTyxTarvUniversalLink_Attribute&) const = default;
};

/// The attributes that the synchronisation of a link compares.
using QORTyxSynchroAttributes = QORQuvArray<QORTyxTarvUniversalLink_Attribute>;

/// The values that a link's semantic relation carries, by the type that declares them.
using QORTyxSRAttributes = QORPLMSRAttributes;

/// How a virtual object that is pointed at is updated. The values are stored.
enum class QORTyxVOLegacy : std::int8_t {
    VO_None = 0,  ///< The link does not go through a virtual object.
    Unspecified = 1,
    Neutral = 2,
    TargetOnly = 3,
    ContextOnly = 4,
    TargetInContext = 5,
};
