/*
 * Checks the eight text fields that the dumper shows for a universal link result, and when a field
 * holds a name, "N.A." or a dash. Three bare classes, a function, its call and proxy
 * specifications, give the results something to name and to store. FieldsOf turns a solver into a
 * list of its fields, and the tests compare whole lists, so a field that changes its text or its
 * place is noticed.
 */
#include "support/LinkNames.h"
#include "support/SessionTest.h"
#include "varnholt/links/diagnostics/QORLinkDumper_UniversalLinkResult.h"
#include "varnholt/links/universal/QORTyxUniversalLinkResultImpl.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/storage/virtual/QORTyxStreamInfo.h"

namespace varnholt::test {
namespace {

using Field = QORLinkDumper_UniversalLinkResult::Field;

class Offset : public QORITyxFunction {
    QOR_CLASS(Offset, QORITyxFunction);

public:
    // The same number as OffsetCall::GetFactoryID answers, so the function and its call name one
    // factory.
    int GetFunctionCallFactoryID() override { return 7; }
    HRESULT MarshallFunction(_SEQUENCE_octet& octets) const override
    {
        octets = Octets("offset");
        return S_OK;
    }
};

/// A call that computes nothing, dead when asked.
class OffsetCall : public QORITyxFunctionCall {
    QOR_CLASS(OffsetCall, QORITyxFunctionCall);

public:
    // A dead call answers true to IsNull, and the dump then shows "OffsetCall (IsNull)" instead of
    // "OffsetCall".
    explicit OffsetCall(bool dead = false)
        : m_dead(dead)
    {
    }
    HRESULT ComputeFunctionResult(QORIBindParameters*, QORILinkableObject*, QORBaseUnknown_var&, QORError**) override
    {
        return E_FAIL;
    }
    HRESULT Copy(QORITyxFunctionCall_var&) override { return E_NOTIMPL; }
    int GetFactoryID() override { return 7; }
    // A result built from a call is given no function, so the "Offset" in its first field has to
    // come from here.
    HRESULT GetFunction(QORITyxFunction_var& function) override
    {
        function = QORMakeRef<Offset>();
        return S_OK;
    }
    HRESULT MarshallArgument(_SEQUENCE_octet& octets) override
    {
        octets = Octets("2 mm");
        return S_OK;
    }
    HRESULT GetUpdateStamp(QORILinkableObject*, int&) override { return E_NOTIMPL; }
    HRESULT GetSynchroStamp(QORILinkableObject*, QORQuvAny&, QORQuvAny&) override { return E_NOTIMPL; }
    HRESULT GetLinkableTarget(QORILinkableObjectV2_var&) override { return E_NOTIMPL; }
    bool IsNull() const override { return m_dead; }

private:
    bool m_dead;
};

class Tolerance : public QORITyxProxySpecifications {
    QOR_CLASS(Tolerance, QORITyxProxySpecifications);

public:
    // The stored record in the first test carries this same number as its ProxyId.
    int GetFactoryID() override { return 3; }
    HRESULT MarshallProxySpecifications(_SEQUENCE_octet& octets) override
    {
        octets = Octets("tolerance");
        return S_OK;
    }
};

using Fields = std::vector<std::string>;

// Reads the fields twice, as lines through Dump and one by one through the index operator, and
// expects both to agree. Each list compared in the tests thus covers both ways.
Fields FieldsOf(QORLinkSolver& solver)
{
    const QORLinkDumper_UniversalLinkResult dumper(solver);
    QORListValQORUnicodeString lines;
    dumper.Dump(lines);
    Fields fields;
    for (const QORUnicodeString& line : lines)
        fields.push_back(line.ToStdString());
    EXPECT_EQ(fields.size(), std::size_t(QORLinkDumper_UniversalLinkResult::FIELDS_SIZE));
    for (int field = 0; field < int(fields.size()); ++field)
        EXPECT_EQ(dumper[Field(field)].ToStdString(), fields[field]) << field;
    return fields;
}

class ResultDump : public SessionTest {};

TEST_F(ResultDump, ShowsTheFunctionCallAndTheProxySpecificationsOfAResult)
{
    // An unbound result cannot have a target: what it lacks is not applicable rather than an error.
    const auto called =
        QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, QORMakeRef<OffsetCall>(true).Get());
    // The first three fields belong to the function side, and "N.A." stands for the target. No
    // proxy specifications were set, so the other five are dashes.
    EXPECT_EQ(FieldsOf(*called), (Fields{"Offset", "OffsetCall (IsNull)", "N.A.", "-", "-", "-", "-", "-"}));

    const auto stored = QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, QORMakeRef<OffsetCall>().Get());
    // Setting the specifications fills the fourth field with their class name and turns the fifth
    // from a dash into "NO". The function side stays as it was.
    ASSERT_EQ(stored->SetProxyfiable(QORMakeRef<Tolerance>().Get()), S_OK);
    EXPECT_EQ(FieldsOf(*stored), (Fields{"Offset", "OffsetCall", "N.A.", "Tolerance", "NO", "-", "-", "-"}));
    stored->MarshallFunctionCall();  // the call is put away, but the result still has one
    EXPECT_EQ(FieldsOf(*stored), (Fields{"Offset", "N.A.", "N.A.", "Tolerance", "NO", "-", "-", "-"}));

    // Without any call, the function side does not apply at all.
    const auto proxyfiable = QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, QORMakeRef<Offset>().Get(),
                                                                       QORMakeRef<Tolerance>().Get());
    EXPECT_EQ(FieldsOf(*proxyfiable), (Fields{"-", "-", "-", "Tolerance", "NO", "-", "-", "-"}));

    // Nor does it for a proxy still in its stored form, whose factory is not installed.
    QORTyxStreamInfo record;
    // The record holds the number and the octets of the specifications but no object of their
    // class. Without a factory to make one, even the fourth and fifth fields stay dashes.
    EXPECT_EQ(S_OK, record.SetPart(3u, QORTyxStreamInfo::ProxyId));
    EXPECT_EQ(S_OK, record.SetPart(Octets("tolerance"), QORTyxStreamInfo::ProxySpecifications));
    EXPECT_EQ(FieldsOf(*QORMakeRef<QORTyxUniversalLinkResultImpl>(nullptr, true, false, record)), Fields(8, "-"));
}

TEST_F(ResultDump, AnyOtherSolverShowsOnlyDashes)
{
    const _SEQUENCE_octet name = MakeName();
    // A solver made from a name is not a universal link result, yet the dump keeps its eight
    // fields.
    const QORLinkSolver_var solver = QORLinkSolver::Create(QORLinkSequenceName(name), true, false);
    ASSERT_TRUE(solver);
    EXPECT_EQ(FieldsOf(*solver), Fields(8, "-"));
    const QORLinkDumper_UniversalLinkResult dumper(*solver);
    // FIELDS_SIZE is the number of fields, one past the last valid index of 7, and asking for it
    // fails an assertion. EXPECT_DEATH runs this in a child, so the test itself goes on.
    EXPECT_DEATH(dumper[QORLinkDumper_UniversalLinkResult::FIELDS_SIZE], "AssertionFailed:i != FIELDS_SIZE");
}

}  // namespace
}  // namespace varnholt::test
