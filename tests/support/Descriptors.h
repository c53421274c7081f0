/*
 * Builds the descriptor of a stored stream by hand, appends it to the list in the component's
 * mediator, and has the mediator elect its master. The caller gets the descriptor itself, so a
 * test can still change it afterwards.
 */
#pragma once

#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/access/QORTyxStreamDescriptorsMediator.h"

#include <gtest/gtest.h>

namespace varnholt::test {

/// Gives a component the descriptor of a stored stream, past every rule about which streams it may have.
inline QORTyxStreamDescriptorObjectImpl& AddStoredStream(const QORComponentId& component,
                                                         const QORTyxLoadableDataUniqueKey& key, const char* lateType,
                                                         int watermarkStamp = 7, int synchroStamp = 7,
                                                         const char* md5 = "")
{
    const QORTyxStreamDescriptorDefinitionQualifiers qualifiers(key, lateType);
    const QORHovUrl url("vault", "streams", key.GetKeyAsString());
    const auto definition = QORMakeRef<QORTyxStreamDescriptorDefinition>(qualifiers, false, QORFullLoad);
    const auto descriptor = QORMakeRef<QORTyxStreamDescriptorObjectImpl>(
        component, qualifiers, *definition,
        QORTyxStreamDescriptorObjectQualifiers(url, watermarkStamp, synchroStamp, "", key.GetPersistencyName(), md5,
                                               100));

    QORTyxStreamDescriptorsMediator& mediator = *QORTyxComponentStreamsAccess(component).FindOrCreateMediator();
    // The returned reference outlives the local `descriptor` only through the entry made here.
    mediator.GetSDs().push_back(descriptor);
    // Elected after the insertion, so that the new descriptor can take part. A failed election
    // marks the test as failed, but the descriptor is still returned.
    EXPECT_EQ(mediator.ElectGlobalMaster(), S_OK);
    return *descriptor;
}

}  // namespace varnholt::test
