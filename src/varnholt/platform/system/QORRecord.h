#pragma once

/// The recorder of an application that records and replays sessions. There is none until the application installs one.
class QORRecord {
public:
    virtual ~QORRecord() = default;

    static QORRecord* GetMain() { return s_main; }
    /// The recorder stays the caller's; null takes it away.
    static void SetMain(QORRecord* recorder) { s_main = recorder; }

    virtual bool IsReplay() const = 0;
    /// The level that the named piece of software had when the session was recorded.
    virtual int GetSoftwareRecordLevel(const char* name) const = 0;

private:
    static QORRecord* s_main;
};
