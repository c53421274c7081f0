#pragma once

#include "varnholt/platform/components/QORIZogSwitchEngine.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"

class QORRuzIncidentGroup;
struct QORTyxTestHooksStruct;

/// A switch operation, with the way to the streams of its representation.
class QORTyxSwitchOperation : public QORZogSwitchOperation {
public:
    static constexpr const char* kCatalog = "QORSelectiveLoading";

    QORTyxSwitchOperation(const QORTyxComponentStreamsAccess& access, const QORUnicodeString& sourceMode,
                          const QORUnicodeString& targetMode);

    const QORTyxComponentStreamsAccess& GetAccess() const { return m_access; }
    const QORComponentId& GetComponentId() const { return m_access.GetComponentId(); }
    /// Accepted, and neither switched nor failed yet.
    bool IsStarted() const { return GetStatus() == QORZogSwitchOperationStatus::Accepted; }

    /// Both make the associated error. It takes the place of the group's incidents, if there is a group.
    void LogError(HRESULT code, const char* key, QORRuzIncidentGroup* incidents = nullptr);
    void LogWarning(HRESULT code, const char* key, const char* catalog = kCatalog);
    /// A warning that only one test of the harness gets, and only when that flag of its hooks is set.
    void LogTestWarning(bool QORTyxTestHooksStruct::*flag, const char* key);
    /// Adds a line to the associated error.
    void CompleteError(const char* key);

    /// Set while failed operations are switched back. The errors of that time say so.
    static inline bool s_reverting = false;

private:
    QORTyxComponentStreamsAccess m_access;
};
