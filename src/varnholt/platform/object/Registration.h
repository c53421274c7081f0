#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

#include <new>
#include <string_view>
#include <type_traits>

// The macros at the end of this file enter a class in the dictionary when its library is loaded. They stand in the
// class's source, outside any function:
//
//     QOR_DEFINE_EXTENSION(QORDocumentUnload, "QORDocument", QORExtensionKind::Data);
//     QOR_ANSWERS(QORDocumentUnload, QORIUnload);

/// What an extension says of itself. All three are made at the first query and kept for the life of their object.
enum class QORExtensionKind {
    Data = static_cast<int>(QORClassKind::DataExtension),
    Code = static_cast<int>(QORClassKind::CodeExtension),  ///< Holds no data of its own.
    Cache = static_cast<int>(QORClassKind::CacheExtension)
};

/// Enters rows in the dictionary. A row is never withdrawn.
class QORFillDictionary {
public:
    QORFillDictionary() = delete;

    /// Makes `Class` answer each interface: itself when it derives from it, else through the interface's tie.
    template <class Class, class... Interfaces>
    static void RegisterAnswers()
    {
        (AddDictionary(*Class::MetaObject(), *Interfaces::MetaObject(), Answer<Class, Interfaces>), ...);
    }

    /// Makes `Class` an extension of a late type, which need not be defined yet, and makes it answer the interfaces.
    template <class Class, class... Interfaces>
    static void RegisterExtension(std::string_view lateType, QORExtensionKind kind = QORExtensionKind::Data)
    {
        AddExtension(*Class::MetaObject(), lateType, kind, Answer<Class, Class>);
        RegisterAnswers<Class, Interfaces...>();
    }

    /// Makes a member of `Class` answer `Interface`: a face that is made with each object, which must make the face
    /// its extension (SetImpl) at once, so that asking for it allocates nothing. For a face that most objects are
    /// asked for.
    template <class Class, class Interface, auto Member>
    static void RegisterMemberAnswer()
    {
        static_assert(std::is_base_of_v<Interface, std::remove_reference_t<decltype(std::declval<Class&>().*Member)>>);
        AddDictionary(*Class::MetaObject(), *Interface::MetaObject(),
                      [](QORBaseUnknown& object) -> QORBaseUnknown* { return &(static_cast<Class&>(object).*Member); });
    }

    static void RegisterLateType(std::string_view name, std::string_view parent);

    /// Lets QORInstantiateComponent make an object by name. The function gives the first reference.
    static void RegisterFunctionCreation(std::string_view name, QORBaseUnknown* (*function)());

    template <class Class>
    static QORBaseUnknown* Construct()
    {
        return new Class;
    }

    /// Whether the object answers `Interface` through the row that `RegisterAnswers<Class, Interface>` entered, and not
    /// through one of another class. A caller that knows what that row's tie forwards to may then call the class
    /// itself, rather than make the tie for one call.
    template <class Class, class Interface>
    static bool AnswersAs(const QORBaseUnknown& object)
    {
        return IsAnswer(object, Interface::ClassId(), Answer<Class, Interface>);
    }

private:
    static bool IsAnswer(const QORBaseUnknown& object, const IID& interfaceId, QORAnswerFunction answer);
    static void AddDictionary(QORMetaClass& implementer, QORMetaClass& answered, QORAnswerFunction answer);
    static void AddExtension(QORMetaClass& extension, std::string_view lateType, QORExtensionKind kind,
                             QORAnswerFunction answerItself);

    template <class Part>
    static QORBaseUnknown* MakePart(void* place)
    {
        return place ? ::new (place) Part : new Part;
    }

    template <class Part>
    static constexpr QORPartMaker kPartMaker{sizeof(Part), alignof(Part), MakePart<Part>};

    template <class Class, class Interface>
    static QORBaseUnknown* Answer(QORBaseUnknown& object)
    {
        QORBaseUnknown* answering = &object;
        if constexpr (requires { new Class; }) {
            if (Class::MetaObject()->IsExtension())
                answering = ToCreateBOA(object, Class::MetaObject(), kPartMaker<Class>);
        }
        if constexpr (std::is_base_of_v<Interface, Class>) {
            return answering;
        } else {
            using Tie = typename decltype(TieOf(std::type_identity<Interface>()))::template For<Class>;
            return answering ? ToCreateBOA(*answering, Interface::MetaObject(), kPartMaker<Tie>) : nullptr;
        }
    }
};

/// Runs a statement when the library is loaded.
#define QOR_AT_LOAD(...) [[maybe_unused]] static const bool QOR_JOIN_(kDoneAtLoad, __COUNTER__) = ((__VA_ARGS__), true)
#define QOR_JOIN_(a, b) QOR_JOIN_EXPANDED_(a, b)
#define QOR_JOIN_EXPANDED_(a, b) a##b

/// Makes a class known by name before its first object exists.
#define QOR_DEFINE_CLASS(Class) QOR_AT_LOAD(Class::MetaObject())

/// Makes a class an extension of a late type. It needs a public default constructor, in which GetImpl is not set yet.
#define QOR_DEFINE_EXTENSION(Class, lateType, kind)                                                                    \
    static_assert(std::is_default_constructible_v<Class>, "an extension is made by the dictionary");                   \
    QOR_AT_LOAD(QORFillDictionary::RegisterExtension<Class>(lateType, kind))

/// Lets an extension serve one more late type.
#define QOR_ALSO_EXTENDS(Class, lateType) QOR_AT_LOAD(Class::MetaObject()->SetExtensionOf(lateType))

/// Makes a class or an extension answer one interface, or several.
#define QOR_ANSWERS(Class, ...) QOR_AT_LOAD(QORFillDictionary::RegisterAnswers<Class, __VA_ARGS__>())

/// Defines a type that exists only by name. It inherits the extensions of its parent.
#define QOR_LATE_TYPE(name, parent) QOR_AT_LOAD(QORFillDictionary::RegisterLateType(name, parent))

/// Lets QORInstantiateComponent make the class by its own name, or by another.
#define QOR_CREATABLE(Class) QOR_CREATABLE_AS(Class, #Class)
#define QOR_CREATABLE_AS(Class, name)                                                                                  \
    QOR_AT_LOAD(QORFillDictionary::RegisterFunctionCreation(name, QORFillDictionary::Construct<Class>))
