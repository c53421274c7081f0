#include "support/platform/FailingAllocations.h"
#include "support/platform/FreshProcess.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/LateBinding.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/RefusedCasts.h"
#include "varnholt/platform/object/Registration.h"

#include <gmock/gmock.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <latch>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

class ICounter : public QORBaseUnknown {
    QOR_INTERFACE(ICounter, QORBaseUnknown);

public:
    virtual int Add(int amount) = 0;
    virtual int Total() const = 0;
};
QOR_HANDLE(ICounter);
QOR_TIE(ICounter, Add, Total);

class ILabel : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(ILabel, QORBaseUnknown, "{B09159F8-6980-42a8-B5F0-A8A377F46900}");

public:
    virtual std::string Label() = 0;
};
QOR_HANDLE(ILabel);
QOR_TIE(ILabel, Label);

class Shape : public QORBaseUnknown {
    QOR_CLASS(Shape, QORBaseUnknown);

public:
    std::string Label() { return "shape"; }
};
QOR_ANSWERS(Shape, ILabel);
QOR_CREATABLE(Shape);

class Circle : public Shape {
    QOR_CLASS(Circle, Shape);
};

/// Answers ILabel itself and ICounter through a tie.
class CircleExtension : public ILabel {
    QOR_CLASS(CircleExtension, ILabel);

public:
    std::string Label() override { return "circle " + std::to_string(m_total); }
    int Add(int amount) { return m_total += amount; }
    int Total() const { return m_total; }
    void ChangeComponentState(QORComponentState, QORComponentState to, const void*) override
    {
        m_total = -static_cast<int>(to);
    }

private:
    int m_total = 0;
};
QOR_DEFINE_EXTENSION(CircleExtension, "Circle", QORExtensionKind::Data);
QOR_ALSO_EXTENDS(CircleExtension, "NotDefinedAnywhere");
QOR_ANSWERS(CircleExtension, ILabel);
QOR_ANSWERS(CircleExtension, ICounter);

/// Described only by the test that asks for it from several threads at once.
class Ellipse : public Shape {
    QOR_CLASS(Ellipse, Shape);
};

/// Described only by the test of the room that parts are given.
class Square : public Shape {
    QOR_CLASS(Square, Shape);
};

/// Described only by the test of a description that memory runs out for.
class Heptagon : public Shape {
    QOR_CLASS(Heptagon, Shape);
};

/// Described only by the test of parts that cannot be kept.
class Pentagon : public Shape {
    QOR_CLASS(Pentagon, Shape);
};
QOR_DEFINE_CLASS(Pentagon);

/// Described only by the test of the alignment of parts.
class Hexagon : public Shape {
    QOR_CLASS(Hexagon, Shape);
};

/// Described only by the test of the most parts that an object keeps.
class Annulus : public Circle {
    QOR_CLASS(Annulus, Circle);
};

class CircleFactory : public QORBaseUnknown {
    QOR_CLASS(CircleFactory, QORBaseUnknown);

public:
    HRESULT CreateInstance(void** instance)
    {
        *instance = static_cast<QORBaseUnknown*>(new Circle);
        return S_OK;
    }
};
QOR_DEFINE_EXTENSION(CircleFactory, "Circle", QORExtensionKind::Code);
QOR_ANSWERS(CircleFactory, QORICreateInstance);

TEST(Query, FindsTheNearestAnswerByIdentifierAndByName)
{
    const auto shape = QORMakeRef<Shape>();
    const auto circle = QORMakeRef<Circle>();
    EXPECT_EQ(ILabel_var(shape)->Label(), "shape");
    EXPECT_EQ(ILabel_var(circle)->Label(), "circle 0");
    EXPECT_FALSE(ICounter_var(shape));

    EXPECT_EQ(QORBaseUnknown_var::Adopt(circle->QueryInterface("ICounter")).Get(), ICounter_var(circle).Get());
    EXPECT_EQ(circle->QueryInterface("INeverHeardOf"), nullptr);
}

TEST(Query, TellsIdentifiersApartByEachOfTheirParts)
{
    const auto circle = QORMakeRef<Circle>();
    const IID answered = ILabel::ClassId();
    const auto changed = [&](auto change) {
        IID id = answered;
        change(id);
        return id;
    };
    const std::array<IID, 4> neighbours = {
        changed([](IID& id) { id.Data1 ^= 1; }), changed([](IID& id) { id.Data2 ^= 1; }),
        changed([](IID& id) { id.Data3 ^= 1; }), changed([](IID& id) { id.Data4.back() ^= 1; })};
    for (const IID& neighbour : neighbours) {
        EXPECT_NE(neighbour, answered);
        void* answer = &answer;
        EXPECT_EQ(circle->QueryInterface(neighbour, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }
    EXPECT_TRUE(ILabel_var(circle));
}

// Each thread also has a tie made for its object, from which the class learns the room that the next object's parts
// are given.
TEST(MetaClass, IsTheSameDescriptionForThreadsThatFirstAskAtOnce)
{
    ASSERT_EQ(QueryMetaObject("Ellipse"), nullptr);
    constexpr int kThreads = 8;
    std::latch start(kThreads);
    std::vector<const QORMetaClass*> seen(kThreads);
    std::vector<std::string> labels(kThreads);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int round = 0; round < 2; ++round) {
                const auto ellipse = QORMakeRef<Ellipse>();
                seen[i] = ellipse->GetCompiledClass();
                labels[i] += ILabel_var(ellipse)->Label();
            }
        });
    }
    threads.clear();
    EXPECT_THAT(seen, testing::Each(QueryMetaObject("Ellipse")));
    EXPECT_THAT(labels, testing::Each(std::string("shapeshape")));
    EXPECT_EQ(Ellipse::MetaObject()->GetParent(), Shape::MetaObject());
    EXPECT_TRUE(ILabel_var(QORMakeRef<Ellipse>()));
}

// Whichever allocation fails while a class is first described, nothing of it is lost or left half made: once memory is
// back, the class has its one description, found by its name and by its identifier.
TEST(MetaClass, ThatMemoryRanOutForIsFoundByNameAndIdentifierOnceMade)
{
    const QORMetaClass* meta = nullptr;
    EXPECT_GT(varnholt::test::RetriedUntilMemoryLasts([&] { meta = Heptagon::MetaObject(); }, [](int) {}), 0);
    EXPECT_EQ(QueryMetaObject("Heptagon"), meta);
    EXPECT_EQ(QueryMetaObject(Heptagon::ClassId()), meta);
    EXPECT_EQ(Heptagon::MetaObject(), meta);
}

TEST(Query, SeesARowThatArrivesAfterTheFirstQuery)
{
    EXPECT_IN_A_FRESH_PROCESS({
        const auto shape = QORMakeRef<Shape>();
        ASSERT_FALSE(ICounter_var(shape));
        CircleExtension::MetaObject()->SetExtensionOf("Shape");
        EXPECT_TRUE(ICounter_var(shape));
    });
}

TEST(Extension, KeepsOneStateForAllItsInterfacesAndLeadsBack)
{
    const auto circle = QORMakeRef<Circle>();
    ICounter_var(circle)->Add(2);
    const ICounter_var counter(circle);
    EXPECT_EQ(counter->Add(3), 5);
    EXPECT_EQ(ILabel_var(counter)->Label(), "circle 5");
    EXPECT_EQ(ICounter_var(QORMakeRef<Circle>())->Total(), 0);

    EXPECT_EQ(counter->GetImpl(), circle.Get());
    EXPECT_EQ(counter->GetImpl(QORImplLevel::Answering), ILabel_var(circle).Get());
    EXPECT_EQ(QORSysDynamicCast<Shape>(counter.Get()), circle.Get());
    EXPECT_EQ(QORHandle<Circle>(counter).Get(), circle.Get());
    EXPECT_TRUE(counter == ILabel_var(circle));

    circle->InvokeChangeComponentState(QORComponentState::Live, QORComponentState::Dead);
    EXPECT_EQ(counter->Total(), -2);
}

TEST(Casts, ThatFailedForOneTypeStillSucceedForAnother)
{
    const auto circle = QORMakeRef<Circle>();
    const auto shape = QORMakeRef<Shape>();
    const ICounter_var tie(circle);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(varnholt::DynamicCast<Circle>(shape.Get()), nullptr);
        EXPECT_EQ(varnholt::DynamicCast<Circle>(circle.Get()), circle.Get());
        EXPECT_EQ(varnholt::DynamicCast<Circle>(tie.Get()), nullptr);
        EXPECT_EQ(varnholt::SysDynamicCast<Circle>(tie.Get()), circle.Get()) << "through the tie's component";
        EXPECT_EQ(varnholt::SysDynamicCast<Circle>(shape.Get()), nullptr);
        EXPECT_EQ(varnholt::DynamicCast<Shape>(circle.Get()), circle.Get());
    }
}

TEST(Extension, EachIsMadeOnceBesideTheOthersOfItsObject)
{
    const auto circle = QORMakeRef<Circle>();
    const QORBaseUnknown_WR watcher(circle.Get());
    const QORICreateInstance_var factory(circle);
    const ILabel_var label(circle);
    ICounter_var(circle)->Add(4);
    ASSERT_TRUE(factory && label);
    EXPECT_EQ(QORICreateInstance_var(circle).Get(), factory.Get());
    EXPECT_EQ(ILabel_var(circle).Get(), label.Get());
    EXPECT_EQ(label->Label(), "circle 4");

    circle->InvokeChangeComponentState(QORComponentState::Live, QORComponentState::Dead);
    EXPECT_EQ(ICounter_var(circle)->Total(), -2);
    EXPECT_EQ(watcher.Lock().Get(), circle.Get());
}

TEST(Extension, IsFoundWithoutBeingMadeOnlyOnceAQueryMadeIt)
{
    const auto circle = QORMakeRef<Circle>();
    const QORMetaClass* const key = CircleExtension::MetaObject();
    EXPECT_EQ(QORFindBOA(*circle, key), nullptr);
    EXPECT_EQ(QORFindBOA(*circle, key), nullptr);

    const ILabel_var label(circle);
    EXPECT_EQ(QORFindBOA(*circle, key), label.Get());
    EXPECT_EQ(QORFindBOA(*circle, Circle::MetaObject()), nullptr);
    EXPECT_EQ(QORFindBOA(*QORMakeRef<Circle>(), key), nullptr);
}

/// A part of an object that tells by its number when it hears of a state and when it goes.
class Numbered : public QORBaseUnknown {
public:
    Numbered() { ++alive; }
    ~Numbered() override
    {
        --alive;
        heard += '~' + std::to_string(m_number) + ' ';
    }
    void ChangeComponentState(QORComponentState, QORComponentState, const void*) override
    {
        heard += std::to_string(m_number) + ' ';
    }

    static inline int made = 0;
    static inline int alive = 0;
    static inline std::string heard;

private:
    int m_number = ++made;
};

/// Makes a Numbered part in the place given, or else on the heap.
const QORPartMaker kMakeNumbered{sizeof(Numbered), alignof(Numbered), [](void* place) -> QORBaseUnknown* {
                                     return place ? ::new (place) Numbered : new Numbered;
                                 }};

// Whichever allocation fails as a part comes, the part made for it goes, and the object keeps the others, in place or
// in an array, in the order they came; the one made once memory is back takes its place. The first object of its class
// makes each part apart; the next makes them in the room beside their list, and needs memory only for that block and
// for the list's arrays.
TEST(Extension, ThatCannotBeKeptGoesAndLeavesTheOthersInOrder)
{
    const std::array<const QORMetaClass*, 7> keys = {
        QORBaseUnknown::MetaObject(), Shape::MetaObject(),    Circle::MetaObject(), CircleExtension::MetaObject(),
        CircleFactory::MetaObject(),  ICounter::MetaObject(), ILabel::MetaObject()};
    // Allocations that each part needs: apart, then in the room.
    const std::array<std::array<int, keys.size()>, 2> needed = {{{2, 1, 1, 2, 1, 1, 2}, {1, 0, 0, 1, 0, 0, 1}}};
    for (std::size_t round = 0; round < needed.size(); ++round) {
        if (round > 0) {
            // Teaches the class the room of these parts alone, so that a part that failed and took room would leave
            // too little for the last.
            const auto taught = QORMakeRef<Pentagon>();
            for (const QORMetaClass* key : keys)
                ToCreateBOA(*taught, key, kMakeNumbered);
        }
        auto object = QORMakeRef<Pentagon>();
        std::string told;
        std::string gone;
        for (std::size_t kept = 0; kept < keys.size(); ++kept) {
            QORBaseUnknown* part = nullptr;
            const auto make = [&] { part = ToCreateBOA(*object, keys[kept], kMakeNumbered); };
            const auto failed = [&](int failing) {
                EXPECT_EQ(Numbered::alive, static_cast<int>(kept)) << "allocation " << failing << " failed";
                EXPECT_EQ(QORFindBOA(*object, keys[kept]), nullptr);
            };
            const int allocations = varnholt::test::RetriedUntilMemoryLasts(make, failed);
            EXPECT_EQ(allocations, needed[round][kept]) << "part " << kept << " of round " << round;
            EXPECT_EQ(ToCreateBOA(*object, keys[kept], kMakeNumbered), part);
            told += std::to_string(Numbered::made) + ' ';
            gone.insert(0, '~' + std::to_string(Numbered::made) + ' ');
        }
        for (const QORMetaClass* key : keys)
            EXPECT_NE(QORFindBOA(*object, key), nullptr);

        Numbered::heard.clear();
        object->InvokeChangeComponentState(QORComponentState::Live, QORComponentState::Dead);
        EXPECT_EQ(Numbered::heard, told);
        Numbered::heard.clear();
        object.Reset();
        EXPECT_EQ(Numbered::heard, gone);
        EXPECT_EQ(Numbered::alive, 0);
    }
}

// Once an object of a class has had its parts, the next one has room for as many beside their list: it makes them with
// one allocation in all, as the queries do theirs, and they go as those made apart do, newest first.
TEST(Extension, OfTheNextObjectOfAClassAreMadeWithOneAllocation)
{
    const std::array<const QORMetaClass*, 3> keys = {Shape::MetaObject(), Circle::MetaObject(), ILabel::MetaObject()};
    const auto fill = [&](QORBaseUnknown& object) {
        for (const QORMetaClass* key : keys)
            ToCreateBOA(object, key, kMakeNumbered);
    };
    const auto ask = [](const QORRef<Circle>& circle) {
        ICounter_var(circle)->Add(1);
        EXPECT_TRUE(QORICreateInstance_var(circle));
    };
    fill(*QORMakeRef<Square>());
    ask(QORMakeRef<Circle>());

    auto square = QORMakeRef<Square>();
    const auto circle = QORMakeRef<Circle>();
    {
        // The blocks of the parts of the square, of the circle, and of its extension and its factory, which have ties.
        const varnholt::test::FailingAllocations noMemory(5);
        EXPECT_NO_THROW(fill(*square));
        EXPECT_NO_THROW(ask(circle));
    }
    const std::string last = std::to_string(Numbered::made);
    EXPECT_EQ(Numbered::alive, 3);
    Numbered::heard.clear();
    square.Reset();
    EXPECT_EQ(Numbered::heard,
              '~' + last + " ~" + std::to_string(Numbered::made - 1) + " ~" + std::to_string(Numbered::made - 2) + ' ');
    EXPECT_EQ(Numbered::alive, 0);
    EXPECT_EQ(ILabel_var(circle)->Label(), "circle 1");
}

/// A part that needs more alignment than the room beside a part list gives.
class Overaligned : public QORBaseUnknown {
public:
    alignas(64) std::byte bytes[8]{};
};

// Whether or not its class has learned to give its parts room, an object makes each part at an address that suits it.
TEST(Extension, IsMadeAlignedAsItsTypeNeeds)
{
    const QORPartMaker makeOveraligned{sizeof(Overaligned), alignof(Overaligned), [](void* place) -> QORBaseUnknown* {
                                           return place ? ::new (place) Overaligned : new Overaligned;
                                       }};
    const std::array<const QORPartMaker*, 4> makers = {&kMakeNumbered, &makeOveraligned, &kMakeNumbered,
                                                       &makeOveraligned};
    const std::array<const QORMetaClass*, 4> keys = {Shape::MetaObject(), Circle::MetaObject(), ILabel::MetaObject(),
                                                     ICounter::MetaObject()};
    for (int round = 0; round < 2; ++round) {
        auto object = QORMakeRef<Hexagon>();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto* const part = dynamic_cast<const void*>(ToCreateBOA(*object, keys[i], *makers[i]));
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(part) % makers[i]->alignment, 0U)
                << "part " << i << " of round " << round;
        }
    }
}

// An object keeps as many parts as its list can count, and answers the next one with null, making nothing for it and
// doing no harm to those it has: a query that an extension or its tie would answer finds no interface.
TEST(Extension, BeyondTheMostThatAnObjectCountsIsRefused)
{
    // Only told apart by their addresses.
    std::vector<char> keys(UINT16_MAX + 1);
    const auto key = [&](std::size_t index) { return reinterpret_cast<const QORMetaClass*>(&keys[index]); };
    auto object = QORMakeRef<Annulus>();
    const int before = Numbered::alive;
    std::size_t kept = 0;
    while (kept < keys.size() && ToCreateBOA(*object, key(kept), kMakeNumbered))
        ++kept;
    EXPECT_EQ(kept, std::size_t{UINT16_MAX});
    const int made = Numbered::made;
    EXPECT_EQ(ToCreateBOA(*object, key(UINT16_MAX), kMakeNumbered), nullptr);
    EXPECT_EQ(Numbered::made, made);
    for (const IID& answeredByAPart : {ILabel::ClassId(), ICounter::ClassId()}) {
        void* answer = &answer;
        EXPECT_EQ(object->QueryInterface(answeredByAPart, &answer), E_NOINTERFACE);
        EXPECT_EQ(answer, nullptr);
    }
    EXPECT_EQ(Numbered::alive - before, UINT16_MAX);
    EXPECT_EQ(QORFindBOA(*object, key(UINT16_MAX)), nullptr);
    EXPECT_NE(QORFindBOA(*object, key(0)), nullptr);
    EXPECT_NE(QORFindBOA(*object, key(UINT16_MAX - 1)), nullptr);
    object.Reset();
    EXPECT_EQ(Numbered::alive, before);
}

TEST(Tie, KeepsItsObjectAliveAndNoLonger)
{
    auto circle = QORMakeRef<Circle>();
    ICounter_var counter(circle);
    const QORBaseUnknown_WR watcher(counter.Get());

    circle.Reset();
    EXPECT_EQ(watcher.Lock().Get(), counter.Get());
    EXPECT_EQ(counter.Detach()->Release(), 0U);
    EXPECT_FALSE(watcher.Lock());
}

TEST(MetaClass, IsFoundByNameAndIdentifierAndListsItsImplementers)
{
    const IID id{0xB09159F8, 0x6980, 0x42A8, {0xB5, 0xF0, 0xA8, 0xA3, 0x77, 0xF4, 0x69, 0x00}};
    EXPECT_STREQ(QueryDicoIIDNameByIID(id), "ILabel");
    EXPECT_EQ(QueryMetaObject("ILabel"), ILabel::MetaObject());
    EXPECT_EQ(QueryMetaObject("NotDefinedAnywhere"), nullptr);
    EXPECT_THAT(QORMetaClass::ListOfSupportedClass("ILabel"),
                testing::ElementsAre("Shape", "Circle", "NotDefinedAnywhere"));
    EXPECT_TRUE(Circle::MetaObject()->Answers(ICounter::ClassId()));
    EXPECT_FALSE(Shape::MetaObject()->Answers(ICounter::ClassId()));
}

TEST(MetaClass, DescribesAClassOnceWhoeverAsksAgain)
{
    EXPECT_EQ(fct_RetrieveMetaObject("Shape", IID::FromName("Other"), QORClassKind::CodeExtension, nullptr),
              Shape::MetaObject());
    EXPECT_EQ(Shape::MetaObject()->GetParent(), QORBaseUnknown::MetaObject());
    EXPECT_EQ(Shape::MetaObject()->GetKind(), QORClassKind::Implementation);
    EXPECT_EQ(QueryMetaObject(IID::FromName("Other")), nullptr);
}

TEST(Instantiation, TellsAnUnknownClassFromAMissingInterface)
{
    ILabel_var label;
    ASSERT_EQ(QORInstantiateComponent("Shape", label), S_OK);
    EXPECT_EQ(label->Label(), "shape");
    ASSERT_EQ(QORInstantiateComponent("Circle", label), S_OK);
    EXPECT_STREQ(label->GetImpl()->IsA(), "Circle");

    ICounter_var counter;
    EXPECT_EQ(QORInstantiateComponent("Square", counter), E_NOINTERFACE);
    EXPECT_EQ(QORCreateClassInstance("Square", ICounter::ClassId(), counter.Out()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(QORCreateClassInstance("Shape", ICounter::ClassId(), counter.Out()), E_NOINTERFACE);
}

TEST(Instantiation, NeverTakesANameForAnObjectOfThatClass)
{
    EXPECT_FALSE(QORQueryLateType("Shape", ILabel::ClassId()));
    EXPECT_FALSE(QORQueryLateType("Shape", Shape::ClassId()));
    EXPECT_TRUE(QORQueryLateType("NotDefinedAnywhere", ILabel::ClassId()));
}

TEST(LateType, InheritsExtensionsWhateverTheOrderOfDefinition)
{
    QORObject::DefType("Washer", "Disc");
    const auto washer = QORMakeRef<QORObject>("Washer");
    EXPECT_FALSE(ICounter_var(washer));

    QORObject::DefType("Disc", "NotDefinedAnywhere");
    QORObjectMetaType::RemoveAllMeta();
    EXPECT_EQ(ICounter_var(washer)->Add(1), 1);
    EXPECT_EQ(QORBaseUnknown_var::Adopt(washer->QueryInterface("ICounter")).Get(), ICounter_var(washer).Get());
    EXPECT_STREQ(ICounter_var(washer)->GetImpl()->IsA(), "Washer");
    EXPECT_TRUE(washer->IsAKindOf("Disc") && washer->IsAKindOf("QORObject"));
    EXPECT_TRUE(QORObjectMetaType::IsAKindOf("Washer", "Disc"));
}

TEST(LateType, OnceForgottenIsANameThatMayTakeAnotherParent)
{
    QORObject::DefType("Nut", "NotDefinedAnywhere");
    const auto nut = QORMakeRef<QORObject>("Nut");
    ASSERT_TRUE(ICounter_var(nut));

    QORObjectMetaType::Forget("Nut");
    EXPECT_EQ(QORObjectMetaType::find("Nut"), nullptr);
    EXPECT_FALSE(ICounter_var(nut));
    EXPECT_FALSE(nut->IsAKindOf("NotDefinedAnywhere"));

    QORObject::DefType("Nut", QORObject::ClassName());
    EXPECT_EQ(QORObjectMetaType::find("Nut"), nut->GetMetaObject());
    EXPECT_EQ(nut->GetMetaObject()->GetParent(), QORObject::MetaObject());

    // A class, and a name that nobody defined, are left as they are.
    const auto circle = QORMakeRef<Circle>();
    QORObjectMetaType::Forget("Circle");
    QORObjectMetaType::Forget("NotDefinedAnywhere");
    EXPECT_EQ(fct_FindMetaObject("Circle"), Circle::MetaObject());
    EXPECT_EQ(Circle::MetaObject()->GetParent(), Shape::MetaObject());
    EXPECT_EQ(ILabel_var(circle)->Label(), "circle 0");
}

TEST(LateType, NeitherReplacesAClassNorBecomesItsOwnAncestor)
{
    EXPECT_FALSE(QORHandle<Shape>(QORMakeRef<QORObject>("Shape", "Disc")));
    EXPECT_EQ(Shape::MetaObject()->GetParent(), QORBaseUnknown::MetaObject());
    EXPECT_EQ(QORObjectMetaType::find("Shape"), nullptr);

    QORObject::DefType("Egg", "Hen");
    QORObject::DefType("Hen", "Egg");
    EXPECT_FALSE(QORMakeRef<QORObject>("Egg")->IsAKindOf("Dinosaur"));
    EXPECT_EQ(QORObjectMetaType::find("Hen"), nullptr);
}

TEST(LateBinding, FindsOnlyWhatWasRegisteredForThatLibrary)
{
    QORSetFunction(
        "Geometry", "Twice", +[](int value) { return 2 * value; });
    EXPECT_EQ(QORGetFunction<int(int)>("Geometry", "Twice")(21), 42);
    EXPECT_EQ(QORGetFunctionAddress("Drafting", "Twice"), nullptr);
}

}  // namespace
