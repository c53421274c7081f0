#pragma once

#include "varnholt/base/reporting/QORTyxLinkInfoDumper.h"
#include "varnholt/platform/components/QORComponentId.h"

class CData_LinkName;
class QORLinkName;
class QORTyxRelationMetaData;

/// Judges the link names of a component: each must lead into another component's authoring data. A checker lives for
/// one check. A critical verdict is reported and gives E_FAIL; any other is reported and gives S_OK.
class QORLinkNamePLMChecker {
public:
    enum class CheckPhase : std::uint32_t { Marshalling = 0, Creation = 1 };

    enum class CheckMode : std::uint32_t {
        Strict = 0,
        Lenient = 1,   ///< Reports are only printed.
        Tolerant = 2,  ///< And a critical verdict gives S_FALSE.
    };

    enum Status {
        Valid = 0,
        NotAuthoringDocument = 1,
        NotInComponent = 2,
        InClipboard = 3,
        SameComponent = 4,
        StreamDescriptorFailure = 5,
        NoComponentForPLMID = 6,
        NoRelation = 7,
        UnsetBySystem = 8,
    };

    static inline CheckMode _CheckMode = CheckMode::Strict;

    virtual ~QORLinkNamePLMChecker() = default;

    /// Checks the relation meta data of what is being checked.
    [[nodiscard]] virtual HRESULT GlobalAnalysis() = 0;
    virtual QORComponentId GetPointingComponentId() const = 0;
    virtual QORTyxLinkInfoDumper GetLinkInfoDumper() const = 0;

    CheckPhase GetCheckPhase() const { return m_phase; }
    /// `pointed` is empty for a name that leads into no component.
    [[nodiscard]] Status LinkNameAnalysis(const QORLinkName& name, const CData_LinkName& holder,
                                          const QORPLMID& pointed) const;
    /// The same, with the verdict reported.
    [[nodiscard]] HRESULT SimpleLinkNameAnalysis(const QORLinkName& name, const CData_LinkName& holder,
                                                 const QORPLMID& pointed) const;

    /// 1 when there was a critical verdict since the last call, else 0.
    static unsigned char CriticalErrorRaised();

protected:
    explicit QORLinkNamePLMChecker(CheckPhase phase)
        : m_phase(phase)
    {
    }

    [[nodiscard]] HRESULT StatusProcessing(Status status, QORTyxLinkInfoDumper related,
                                           const QORUnicodeString& text) const;
    [[nodiscard]] HRESULT CheckMetaData(const QORTyxRelationMetaData& metaData) const;

private:
    [[nodiscard]] static HRESULT RaiseCriticalError();

    static inline unsigned char _CriticalErrorRaised = 0;
    CheckPhase m_phase;
};
