#pragma once

#include "varnholt/platform/errors/QORError.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <cstdint>
#include <string_view>
#include <vector>

QOR_HANDLE(QORIRuzIncidentCell);
QOR_HANDLE(QORIRuzIncidentCollector);

/// The parameters of the three texts of an error.
struct QORIncidentParameters {
    QORMessageParameters message;
    QORMessageParameters diagnostic;
    QORMessageParameters advice;
};

/// What is known of a recorded error besides its texts. Ask the error for it.
class QORIRuzIncidentCell : public QORBaseUnknown {
    QOR_INTERFACE(QORIRuzIncidentCell, QORBaseUnknown);

public:
    /// Names what the error is about.
    virtual void SetName(const QORUnicodeString& name) = 0;
    virtual QORUnicodeString GetName() const = 0;
    /// The object is not kept alive: `GetObject` is empty once it is gone.
    virtual void SetObject(QORBaseUnknown* object) = 0;
    virtual QORBaseUnknown_var GetObject() const = 0;

    /// S_OK when the error has this key, else S_FALSE.
    [[nodiscard]] virtual HRESULT CheckInfo(std::string_view key) = 0;
    /// Appends a line with the name and the message; gives the number of lines appended.
    virtual int FillInfo(QORUnicodeString& report) = 0;
    /// The error itself, with no new reference.
    virtual QORError* GiveInfo() = 0;
};

/// Keeps the errors of a piece of work, in order, for whoever reports them afterwards.
class QORIRuzIncidentCollector : public QORBaseUnknown {
    QOR_INTERFACE(QORIRuzIncidentCollector, QORBaseUnknown);

public:
    /// Makes an error, records it and returns it. `text` (circumstances, or a group name) is its context text.
    virtual QORRef<QORError> AddIncident(std::string_view key, std::string_view catalog, QORErrorType type,
                                         const QORUnicodeString& text = {}, QORIncidentParameters parameters = {}) = 0;
    /// The same about an object, which the error's `QORIRuzIncidentCell` gives back.
    virtual QORRef<QORError> AddIncidentOn(QORBaseUnknown* object, std::string_view key, std::string_view catalog,
                                           QORErrorType type, const QORUnicodeString& identifier) = 0;
    /// Records the error itself, once, and returns it (null for null); a text replaces its context text.
    /// Pass `CloneSelf()` of an error that was caught or lives on the stack.
    virtual QORRef<QORError> AddError(QORRef<QORError> error, const QORUnicodeString& text = {}) = 0;

    virtual std::vector<QORRef<QORError>> ListIncidents() const = 0;
    virtual void Clear() = 0;
};

class QORRuzIncidentCollectorFactory {
public:
    /// The collector of the process; empty only after `SetAvailable(false)`.
    static QORIRuzIncidentCollector_var GetIncidentCollector();
    /// A collector of the caller's own. `tag` is any address that stands for the calling module.
    static QORIRuzIncidentCollector_var GetANewCollector(const void* tag);
    /// Empties the living collectors made with this tag.
    static void ReleaseCollector(const void* tag);
    /// For a process that wants no incidents gathered.
    static void SetAvailable(bool available);
};

/// A scope that sees the incidents which the process's collector receives while it lives, those of inner groups too.
/// What it neither empties nor summarises stays in the collector.
class QORRuzIncidentGroup {
public:
    QORRuzIncidentGroup();
    QORRuzIncidentGroup(const QORRuzIncidentGroup&) = delete;
    QORRuzIncidentGroup& operator=(const QORRuzIncidentGroup&) = delete;

    /// Null when there is none.
    QORRef<QORError> GetFirstIncident() const;
    bool HasSevereErrors() const;
    /// Withdraws the group's incidents from the collector.
    void Empty();
    /// Puts one error in the place of the group's incidents and returns it; null when there are none.
    QORRef<QORError> Summarize(std::string_view key, std::string_view catalog, QORErrorType type,
                               const QORUnicodeString& text, QORIncidentParameters parameters);

private:
    std::uint64_t m_firstSerial;
};

/// While one lives, errors made on its thread are still returned but no collector records them.
class QORRuzIncidentInhibitor {
public:
    QORRuzIncidentInhibitor();
    ~QORRuzIncidentInhibitor();
    QORRuzIncidentInhibitor(const QORRuzIncidentInhibitor&) = delete;
    QORRuzIncidentInhibitor& operator=(const QORRuzIncidentInhibitor&) = delete;

    /// Whether one lives on the calling thread, so that what a collector is handed goes unrecorded.
    static bool IsActive();
};
