#pragma once

#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

QOR_HANDLE(QORITyxStreamDescriptor);

class QORTyxPrivateStreamAccess {
public:
    QORTyxPrivateStreamAccess() = delete;

    /// Whether, for that purpose, the stream is to be copied as a file. Throws on an empty handle.
    static bool NeedsLargeFileCopy(const QORITyxStreamDescriptor_var& streamDescriptor, int purpose);
};

/// Lets a test program add stream descriptors to a component. It stops any process that does not run on the input data
/// of the test harness.
class QORTyxPrivateTestApi {
public:
    explicit QORTyxPrivateTestApi(const QORComponentId& component);
    explicit QORTyxPrivateTestApi(const QORBaseUnknown* object);

    [[nodiscard]] HRESULT AddSD(const QORTyxStreamDescriptorQualifiers& qualifiers,
                                QORRef<QORTyxStreamDescriptorObjectImpl>& added);

private:
    QORTyxComponentStreamsAccess m_access;
};
