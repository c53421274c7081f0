#include "varnholt/naming/path_objects/QORTPO.h"

#include "varnholt/base/reporting/QORTyxLinkError.h"
#include "varnholt/base/settings/QORTyxLinkToolbox.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResult.h"
#include "varnholt/naming/functions/QORITyxFunction.h"
#include "varnholt/naming/solvers/QORLinkResolutionSpace.h"

namespace {

constexpr std::size_t kKeySize = 4;

}  // namespace

QORTPO::QORTPO()
    : m_solvers(false, nullptr, true, true)
{
}

QORTPO& QORTPO::OfSession()
{
    return QORLinkResolutionSpace::GetLinkResolutionSpace()->GetTPO();
}

std::uint32_t QORTPO::GetKeyFromSequence(_SHAREDSEQUENCE_octet octets)
{
    QOR_ASSERT(octets.size() >= kKeySize);
    std::uint32_t key = 0;
    for (std::size_t i = kKeySize; i-- > 0;)
        key = key << 8 | octets[i];
    return key;
}

_SEQUENCE_octet QORTPO::GetSequenceFromKey(std::uint32_t key)
{
    _SEQUENCE_octet octets;
    for (std::size_t i = 0; i < kKeySize; ++i, key >>= 8)
        octets.Append(static_cast<std::uint8_t>(key));
    return octets;
}

void QORTPO::CheckCoherence() const
{
    if (QORTyxLinkError::CheckEnabled(true) && GetCoupleCount() != m_solvers.Size())
        QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Internal, "TPO verrolee!", "CheckCoherence()", {},
                                                  QORTyxLinkError::Check::Development);
}

const _SEQUENCE_octet& QORTPO::Register(QORLinkSolver* solver)
{
    QOR_ASSERT_TEXT(solver, "Solver");  // the caller's contract
    if (!solver->HasId()) {
        if (solver->IsVOLocator())
            QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Usage, "Can not create a VO of VO!!",
                                                      "!iBinder->IsVOLocator()", *solver);
        m_couples.push_back(solver);
        solver->SetId(GetSequenceFromKey(static_cast<std::uint32_t>(m_couples.size())));
    }
    return solver->GetId();
}

_SEQUENCE_octet QORTPO::GetKey(QORBaseUnknown* pathObject)
{
    if (!pathObject)
        QORTyxLinkError::QORTyxBrokenContratPanic(QORTyxLinkError::Usage, "Bad argument", "iCBU");
    const auto* const result = QORSysDynamicCast<QORTyxULRForPLO>(pathObject);
    if (!result)
        return Register(m_solvers.Get(pathObject));

    QORRef<QORLinkSolver> held;
    static_cast<void>(result->GetSolver(held.Out()));  // asserted below
    QORLinkSolver* const solver = held.Get();
    QOR_ASSERT_TEXT(solver, "Solver");
    const bool isCouple = solver->HasId() && HasKey(solver->GetId()) && &GetCouple(solver->GetId()) == solver;
    return Register(isCouple ? solver : m_solvers.Get(solver));
}

_SEQUENCE_octet QORTPO::GetSequence(QORLinkSolver& solver)
{
    CheckCoherence();
    return Register(m_solvers.GetRaw(QORLinkSolver_var(&solver)));
}

bool QORTPO::HasKey(_SHAREDSEQUENCE_octet key) const
{
    return key.size() >= kKeySize && GetKeyFromSequence(key) - 1 < m_couples.size();
}

QORLinkSolver& QORTPO::GetCouple(_SHAREDSEQUENCE_octet key) const
{
    QOR_ASSERT_TEXT(HasKey(key), "Couple");
    return *m_couples[GetKeyFromSequence(key) - 1];
}

HRESULT QORTPO::Bind(_SHAREDSEQUENCE_octet key, QORIBindParameters* parameters, QORBaseUnknown_var& object)
{
    CheckCoherence();
    QORLinkSolver& couple = GetCouple(key);
    const HRESULT result = couple.Bind(parameters, object);
    if (result != S_OK || !QORTyxLinkToolbox::IsActivated(QORTyxLinkToolbox::Proxy_Creation_Activated))
        return result;

    if (couple.IsULR()) {
        object = QORMakeRef<QORTyxULRForPLO>(couple);
    } else if (const QORITyxDelegateMigration_var delegate = object) {
        QORRef<QORTyxULRForPLO> call;
        if (FAILED(QORTyxULRForPLO::CreateULRWithFunctionCall(delegate.Get(), call)))
            return E_FAIL;
        object = call;
    }
    return S_OK;
}

void QORTPO::RemoveAll()
{
    m_couples.clear();
    m_solvers.RemoveAll();
}
