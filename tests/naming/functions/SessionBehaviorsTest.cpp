/*
 * Checks how the session's provider of behaviours finds the object behind an interface: from the
 * session itself, or by making the one class that answers it. The classes registered here give one
 * interface a single class, another two and the last none. The provider keeps its first answer for
 * an interface, even a refusal, so the order of requests within a test matters.
 */
#include "support/PlainSessionTest.h"
#include "varnholt/document/session/QORIDocLifeEvents.h"
#include "varnholt/naming/functions/QORETyxSessionBehaviorsProvider.h"
#include "varnholt/platform/object/Registration.h"

using namespace varnholt::test;
using Mode = QORITyxSessionBehaviorsProvider::Mode;

namespace {

/// Answered by one class.
class IGauge : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IGauge, QORBaseUnknown, "{3B0C5E21-7A44-4C1D-9E63-0F2B8D7A6C15}");
};

class Gauge : public IGauge {
    QOR_CLASS(Gauge, IGauge);
};
QOR_ANSWERS(Gauge, IGauge);
QOR_CREATABLE(Gauge);

/// Answered by two classes.
class IDial : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(IDial, QORBaseUnknown, "{9D41A7F0-2C58-4E3B-8B1A-6E5F7C90D234}");
};

class RoundDial : public IDial {
    QOR_CLASS(RoundDial, IDial);
};
QOR_ANSWERS(RoundDial, IDial);
QOR_CREATABLE(RoundDial);

class SquareDial : public IDial {
    QOR_CLASS(SquareDial, IDial);
};
QOR_ANSWERS(SquareDial, IDial);
QOR_CREATABLE(SquareDial);

/// Answered by nothing.
class ILamp : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(ILamp, QORBaseUnknown, "{C7E2904B-51D6-4F8A-A3B0-1D6C5E8F7A92}");
};

class SessionBehaviors : public PlainSessionTest {
protected:
    /// The answer, and what it gave, with the caller's reference.
    std::pair<HRESULT, QORBaseUnknown_var> Get(const IID& interfaceId, Mode mode)
    {
        QORBaseUnknown_var found;
        const HRESULT result = Provider().GetImplementation(interfaceId, found.Out(), mode);
        return {result, found};
    }

    static QORETyxSessionBehaviorsProvider& Provider()
    {
        QORETyxSessionBehaviorsProvider* const provider = QORETyxSessionBehaviorsProvider::GetSingleton();
        // The exception ends the test with a clear message; ASSERT_NE cannot be used in a function
        // that returns a reference.
        if (!provider)
            throw std::runtime_error("the session has no provider of behaviours");
        return *provider;
    }
};

}  // namespace

TEST_F(SessionBehaviors, MakesTheOnlyClassOfAnInterfaceOnceAndRefusesWhatNoneOrSeveralAnswer)
{
    const auto [made, gauge] = Get(IGauge::ClassId(), Mode::ByClass);
    ASSERT_EQ(made, S_OK);
    ASSERT_TRUE(gauge);
    EXPECT_TRUE(gauge->GetImpl()->IsAKindOf("Gauge"));
    const auto [again, same] = Get(IGauge::ClassId(), Mode::ByClass);
    EXPECT_EQ(again, S_OK);
    EXPECT_EQ(same.Get(), gauge.Get()) << "the first one is kept";
    // Asked first, BySession would refuse IGauge, as the next test shows. Here the gauge already
    // kept is returned instead.
    EXPECT_EQ(Get(IGauge::ClassId(), Mode::BySession).second.Get(), gauge.Get()) << "whatever the mode";

    // With two candidates the provider does not pick one and answers E_FAIL; with no candidate it
    // answers E_NOINTERFACE.
    EXPECT_EQ(Get(IDial::ClassId(), Mode::ByClass).first, E_FAIL);
    EXPECT_EQ(Get(ILamp::ClassId(), Mode::ByClass).first, E_NOINTERFACE);
    // ILamp was refused with E_NOINTERFACE just above, yet the mode value 2 gives E_FAIL, so a
    // kept refusal does not hide a bad mode.
    EXPECT_EQ(Get(ILamp::ClassId(), static_cast<Mode>(2)).first, E_FAIL);
}

TEST_F(SessionBehaviors, KeepsWhatTheSessionAnswersAndWhatItRefuses)
{
    const auto [answered, events] = Get(QORIDocLifeEvents::ClassId(), Mode::BySession);
    ASSERT_EQ(answered, S_OK);
    // The session answers this interface itself, so the provider must hand out that very object
    // and not a new one.
    EXPECT_EQ(events.Get(), QORIDocLifeEvents_var(session).Get());

    // This needs a provider that has kept nothing for IGauge: had the class been asked for first,
    // the gauge would come back here.
    const auto [refused, none] = Get(IGauge::ClassId(), Mode::BySession);
    EXPECT_EQ(refused, E_NOINTERFACE);
    EXPECT_FALSE(none);
    EXPECT_EQ(Get(IGauge::ClassId(), Mode::ByClass).first, E_NOINTERFACE)
        << "the refusal stands for the later requests, so the class is not even made";
}

TEST_F(SessionBehaviors, RefusesAFactoryIndexOutsideItsFour)
{
    // The indices run from 0 to 3, so these are the nearest values outside on either side.
    for (const int index : {-1, 4}) {
        QORITyxProxyFactory_var proxies;
        QORITyxFunctionCallFactory_var calls;
        EXPECT_EQ(Provider().GetProxyFactory(index, proxies), E_INVALIDARG) << index;
        EXPECT_EQ(Provider().GetFunctionCallFactory(index, calls), E_INVALIDARG) << index;
    }
}
