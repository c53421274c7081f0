#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"
#include "varnholt/platform/vault/QORHovUrl.h"

#include <deque>
#include <vector>

class QORHovURLConnection;

/// The record of a session's events. It is kept in memory, and only the latest thousand.
class QORRuzSessionRecordServices {
public:
    struct LogInfo {
        QORUnicodeString category;
        QORUnicodeString event;
        std::vector<QORUnicodeString> texts;
    };

    static void AddLogInfos(const QORUnicodeString& category, const QORUnicodeString& event,
                            std::vector<QORUnicodeString> texts);
    static const std::deque<LogInfo>& GetLogInfos();
};

/// Notes, for the latest thousand local saves, which two states of a stream a delta was asked for. None is computed:
/// the cache holds each state whole.
class QORRuzBackgroundServices {
public:
    struct StreamState {
        QORHovUrl url;
        QORUnicodeString stamp;
        QORUnicodeString lateType;
    };
    struct DeltaRequest {
        StreamState from;
        StreamState to;
    };

    [[nodiscard]] static HRESULT ComputeDeltaAndStoreForCurrentTransaction(const QORHovURLConnection& oldConnection,
                                                                           const QORUnicodeString& oldStamp,
                                                                           const QORUnicodeString& oldLateType,
                                                                           const QORHovURLConnection& newConnection,
                                                                           const QORUnicodeString& newStamp,
                                                                           const QORUnicodeString& newLateType);
    static const std::deque<DeltaRequest>& GetDeltaRequests();
};

class QORRuzServicesForWep {
public:
    /// False until the application says otherwise.
    static bool IsSessionRecordingActive();
    static void SetSessionRecordingActive(bool active);
};

class QORRuzCacheServices {
public:
    /// The application's description of the local cache, which error messages quote. Empty until it is set.
    static QORUnicodeString GetInitSettingsForPC();
    static void SetInitSettingsForPC(const QORUnicodeString& settings);
};
