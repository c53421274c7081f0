/*
 * Records errors in order and lets nested scopes inspect or replace what was recorded since they
 * began. AddIncident builds a QORError and hands it to AddError, the one place that stores, unless
 * an inhibitor lives on the calling thread. Each stored error gets a rising serial. A group keeps
 * just the serial at which it began, and lists, withdraws or summarises from there on in the
 * process collector. Private collectors share the class but also stand in a tag map, through which
 * ReleaseCollector empties them.
 */
#include "varnholt/platform/errors/Incidents.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/Registration.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// A count and not a flag, so that the end of an inner inhibitor does not switch recording on again
// under an outer one.
thread_local int inhibitorCount = 0;
bool collectorAvailable = true;

class QORRuzIncidentCell : public QORIRuzIncidentCell {
    QOR_CLASS(QORRuzIncidentCell, QORIRuzIncidentCell);

public:
    void SetName(const QORUnicodeString& name) override { m_name = name; }
    QORUnicodeString GetName() const override { return m_name; }
    void SetObject(QORBaseUnknown* object) override { m_object = QORBaseUnknown_WR(object); }
    QORBaseUnknown_var GetObject() const override { return m_object.Lock(); }

    [[nodiscard]] HRESULT CheckInfo(std::string_view key) override
    {
        return key == GiveInfo()->GetMsgId() ? S_OK : S_FALSE;
    }
    // The cast relies on the registration below, which makes the cell an extension of QORError.
    QORError* GiveInfo() override { return static_cast<QORError*>(GetImpl()); }

    int FillInfo(QORUnicodeString& report) override
    {
        if (!m_name.IsNull())
            report += m_name + ": ";
        report += GiveInfo()->GetNLSMessage() + "\n";
        return 1;
    }

private:
    QORUnicodeString m_name;
    QORBaseUnknown_WR m_object;
};

class QORRuzIncidentCollector;

/// The living collectors of private use, with their tags. Never destroyed, like the statics that may hold one.
std::unordered_map<QORRuzIncidentCollector*, const void*>& TaggedCollectors()
{
    static auto* collectors = varnholt::NeverFreed<std::unordered_map<QORRuzIncidentCollector*, const void*>>();
    return *collectors;
}

class QORRuzIncidentCollector : public QORIRuzIncidentCollector {
    QOR_CLASS(QORRuzIncidentCollector, QORIRuzIncidentCollector);

public:
    // The map holds bare pointers; without this, ReleaseCollector would call Clear on a destroyed
    // collector.
    ~QORRuzIncidentCollector() override { TaggedCollectors().erase(this); }

    QORRef<QORError> AddIncident(std::string_view key, std::string_view catalog, QORErrorType type,
                                 const QORUnicodeString& text, QORIncidentParameters parameters) override
    {
        QORRef<QORError> error = QORMakeRef<QORError>(key, catalog);
        error->SetInformationOnErrorType(type);
        error->SetNLSParameters(std::move(parameters.message));
        error->SetNLSDiagnosticParams(std::move(parameters.diagnostic));
        error->SetNLSAdviceParams(std::move(parameters.advice));
        return AddError(std::move(error), text);
    }

    QORRef<QORError> AddIncidentOn(QORBaseUnknown* object, std::string_view key, std::string_view catalog,
                                   QORErrorType type, const QORUnicodeString& identifier) override
    {
        QORRef<QORError> error = AddIncident(key, catalog, type, identifier, {});
        // Runs even when an inhibitor kept the error out of the list, since the caller gets the
        // error either way.
        QORIRuzIncidentCell_var(error.Get())->SetObject(object);
        return error;
    }

    QORRef<QORError> AddError(QORRef<QORError> error, const QORUnicodeString& text) override
    {
        if (error && !text.IsNull())
            error->SetContextText(text);
        if (error && inhibitorCount == 0) {
            const std::scoped_lock lock(m_mutex);
            // An error handed in twice keeps its first place and uses up no second serial.
            if (m_recorded.insert(error.Get()).second)
                m_incidents.push_back({m_nextSerial++, error});
        }
        return error;
    }

    std::vector<QORRef<QORError>> ListIncidents() const override { return ListFrom(0); }
    void Clear() override { WithdrawFrom(0); }

    std::uint64_t NextSerial() const
    {
        const std::scoped_lock lock(m_mutex);
        return m_nextSerial;
    }

    std::vector<QORRef<QORError>> ListFrom(std::uint64_t serial) const
    {
        const std::scoped_lock lock(m_mutex);
        std::vector<QORRef<QORError>> errors;
        // Serials rise but may have gaps, so the search goes by value: if 2 and 3 were withdrawn
        // and 4 followed, the list holds 0, 1 and 4, and asking from 2 gives 4.
        for (auto it = std::ranges::lower_bound(m_incidents, serial, {}, &Incident::serial); it != m_incidents.end();
             ++it)
            errors.push_back(it->error);
        return errors;
    }

    // Popping from the back is enough because serials rise. m_nextSerial is not turned back: if it
    // restarted at 0, a living group that began at 5 would miss the next incidents.
    void WithdrawFrom(std::uint64_t serial)
    {
        const std::scoped_lock lock(m_mutex);
        while (!m_incidents.empty() && m_incidents.back().serial >= serial) {
            // Must come before the pop, which may drop the last reference to the error. Once
            // forgotten, the same error can be recorded anew.
            m_recorded.erase(m_incidents.back().error.Get());
            m_incidents.pop_back();
        }
    }

private:
    struct Incident {
        std::uint64_t serial;
        QORRef<QORError> error;
    };

    mutable std::mutex m_mutex;
    std::vector<Incident> m_incidents;
    // These pointers stay valid because m_incidents holds a reference to each error listed here.
    std::unordered_set<const QORError*> m_recorded;
    std::uint64_t m_nextSerial = 0;
};

QORRuzIncidentCollector& ProcessCollector()
{
    static auto* collector = varnholt::NeverFreed<QORRuzIncidentCollector>();
    return *collector;
}

}  // namespace

QOR_DEFINE_EXTENSION(QORRuzIncidentCell, "QORError", QORExtensionKind::Data);
QOR_ANSWERS(QORRuzIncidentCell, QORIRuzIncidentCell);
QOR_DEFINE_CLASS(QORRuzIncidentCollector);
QOR_ANSWERS(QORRuzIncidentCollector, QORIRuzIncidentCollector);

QORIRuzIncidentCollector_var QORRuzIncidentCollectorFactory::GetIncidentCollector()
{
    return collectorAvailable ? &ProcessCollector() : nullptr;
}

QORIRuzIncidentCollector_var QORRuzIncidentCollectorFactory::GetANewCollector(const void* tag)
{
    const auto collector = QORMakeRef<QORRuzIncidentCollector>();
    // The map takes no reference, so being listed here does not keep the collector alive.
    TaggedCollectors().emplace(collector.Get(), tag);
    return collector.Get();
}

void QORRuzIncidentCollectorFactory::ReleaseCollector(const void* tag)
{
    for (const auto& [collector, itsTag] : TaggedCollectors()) {
        if (itsTag == tag)
            collector->Clear();
    }
}

void QORRuzIncidentCollectorFactory::SetAvailable(bool available)
{
    collectorAvailable = available;
}

// The collector is shared by the process, so incidents that other threads record meanwhile belong
// to the group too.
QORRuzIncidentGroup::QORRuzIncidentGroup()
    : m_firstSerial(ProcessCollector().NextSerial())
{
}

QORRef<QORError> QORRuzIncidentGroup::GetFirstIncident() const
{
    const std::vector<QORRef<QORError>> incidents = ProcessCollector().ListFrom(m_firstSerial);
    return incidents.empty() ? QORRef<QORError>() : incidents.front();
}

bool QORRuzIncidentGroup::HasSevereErrors() const
{
    return std::ranges::any_of(ProcessCollector().ListFrom(m_firstSerial),
                               [](const QORRef<QORError>& error) { return error->IsSevere(); });
}

void QORRuzIncidentGroup::Empty()
{
    ProcessCollector().WithdrawFrom(m_firstSerial);
}

QORRef<QORError> QORRuzIncidentGroup::Summarize(std::string_view key, std::string_view catalog, QORErrorType type,
                                                const QORUnicodeString& text, QORIncidentParameters parameters)
{
    if (!GetFirstIncident())
        return nullptr;
    // Withdrawn first, or the summary would go with the rest. A group that began at 5 and holds 5
    // to 7 ends up with 8 alone, which an outer group that began at 3 sees too.
    Empty();
    return ProcessCollector().AddIncident(key, catalog, type, text, std::move(parameters));
}

QORRuzIncidentInhibitor::QORRuzIncidentInhibitor()
{
    ++inhibitorCount;
}

QORRuzIncidentInhibitor::~QORRuzIncidentInhibitor()
{
    --inhibitorCount;
}

bool QORRuzIncidentInhibitor::IsActive()
{
    return inhibitorCount != 0;
}
