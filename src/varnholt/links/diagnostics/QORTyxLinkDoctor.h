#pragma once

#include "varnholt/platform/object/Result.h"
#include "varnholt/platform/text/QORUnicodeString.h"

#include <cstdint>
#include <functional>
#include <vector>

class QORTyxExternalLinkSnapshot;

/// One thing that stands in the way of saving the session's links into the repository.
class QORTyxLinkDoctorErrorStatus {
public:
    enum class TypeOfError {
        OutsideRepository = 0,
        IntraComponent = 1,
        NotAuthoringContent = 2,
        InvalidLinkType = 3,
        NoSymbol = 4,
        NotCompliant = 5,
        Unexpected = 6,
    };
    enum class TypeOfRepair { Isolate = 0, None = 1 };

    /// `object` tells what the error is about. An error that comes with a way to isolate its link proposes that.
    explicit QORTyxLinkDoctorErrorStatus(TypeOfError type, QORUnicodeString object = {},
                                         std::function<HRESULT()> isolate = {});

    TypeOfError GetTypeOfError() const { return m_type; }
    void GetDescription(QORUnicodeString& description) const;
    TypeOfRepair GetTypeOfRepair() const { return m_isolate ? TypeOfRepair::Isolate : TypeOfRepair::None; }
    void GetRepairProposal(QORUnicodeString& proposal) const;
    /// 1 once the error is repaired, else 0.
    unsigned char IsRepaired() const { return m_repaired; }
    /// E_NOTIMPL when there is no proposal.
    [[nodiscard]] HRESULT Repair();

private:
    TypeOfError m_type;
    QORUnicodeString m_object;
    std::function<HRESULT()> m_isolate;
    unsigned char m_repaired = 0;
};

/// The errors of one run, in the order in which they were found.
class QORTyxLinkDoctorGlobalStatus {
public:
    unsigned numberOfLinkChecked() const { return m_checked; }
    unsigned numberOfLinkRepaired() const { return m_repaired; }
    bool areAllErrorRepaired() const { return m_repaired == m_errors.size(); }
    /// The first error, then each following one; null at the end.
    const QORTyxLinkDoctorErrorStatus* nextError();

private:
    friend class QORTyxLinkDoctor;

    void AddError(QORTyxLinkDoctorErrorStatus error) { m_errors.push_back(std::move(error)); }
    /// Forgets the errors and their repairs; the number of links checked stays.
    void Clean()
    {
        m_errors.clear();
        m_position = 0;
        m_repaired = 0;
    }
    void IntegrateIn(QORTyxLinkDoctorGlobalStatus& other);

    std::vector<QORTyxLinkDoctorErrorStatus> m_errors;
    std::size_t m_position = 0;
    unsigned m_checked = 0;
    unsigned m_repaired = 0;
};

class QORTyxLinkDoctorListener {
public:
    enum class Phase { Diagnosis = 0, Repair = 1 };

    virtual ~QORTyxLinkDoctorListener() = default;

    virtual void OnProgress(int percentage, Phase phase) = 0;
    /// S_OK to have the errors repaired.
    [[nodiscard]] virtual HRESULT Decide(QORTyxLinkDoctorGlobalStatus& status) = 0;
    virtual void Report(QORTyxLinkDoctorGlobalStatus& status) = 0;
};

/// Repairs nothing; logs the errors, and gathers them in a text.
class QORTyxLinkDoctorListener_NoRelationSymbol final : public QORTyxLinkDoctorListener {
public:
    void OnProgress(int, Phase) override {}
    [[nodiscard]] HRESULT Decide(QORTyxLinkDoctorGlobalStatus&) override { return E_FAIL; }
    void Report(QORTyxLinkDoctorGlobalStatus& status) override;

    /// A line for each error.
    const QORUnicodeString& GetReport() const { return m_report; }
    /// Nothing changes the status from 0, which callers may still ask for.
    [[nodiscard]] HRESULT GetStatus(std::int32_t& status) const
    {
        status = m_status;
        return S_OK;
    }

private:
    std::int32_t m_status = 0;
    QORUnicodeString m_report;
};

/// Checks whether the links of the whole session can be saved under the rules of the repository, and repairs them when
/// its listener agrees. There is one doctor at a time.
class QORTyxLinkDoctor {
public:
    QORTyxLinkDoctor();
    ~QORTyxLinkDoctor();
    QORTyxLinkDoctor(const QORTyxLinkDoctor&) = delete;
    QORTyxLinkDoctor& operator=(const QORTyxLinkDoctor&) = delete;

    /// What is wrong goes to the listener, so the result is S_OK.
    [[nodiscard]] HRESULT Run(QORTyxLinkDoctorListener& listener);

private:
    enum class SymbolPass { First, AfterRepair };

    void CheckSymbols(SymbolPass pass);
    void CheckTickets();
    void CheckExternalLinks();
    void CheckExternalLink(QORTyxExternalLinkSnapshot& link);
    /// True when no symbol is wrong afterwards.
    [[nodiscard]] bool Repair(QORTyxLinkDoctorListener& listener);

    static inline QORTyxLinkDoctor* m_doctor = nullptr;

    QORTyxLinkDoctorGlobalStatus m_mainStatus;
    QORTyxLinkDoctorGlobalStatus m_symbolStatus;
    unsigned m_externalLinks = 0;
    unsigned m_ticketsWithSymbol = 0;
    unsigned m_ticketsWithoutSymbol = 0;
};
