#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORTie.h"

#include <vector>

/// The members of a container, each through the interface that was asked for.
using QORMemberSequence = std::vector<QORBaseUnknown_var>;

/// Something that holds objects or other containers.
class QORIContainer : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIContainer, QORBaseUnknown, "7E1787D5-E02E-0000-0280-030BF0000000");

public:
    /// The members that answer the named interface, in their order.
    virtual QORMemberSequence ListMembers(const char* interfaceName) = 0;
    /// The same list, put in place of the content of `members`. Returns its length.
    virtual int ListMembersHere(const char* interfaceName, QORMemberSequence& members) = 0;
};
QOR_HANDLE(QORIContainer);
QOR_TIE(QORIContainer, ListMembers, ListMembersHere);
